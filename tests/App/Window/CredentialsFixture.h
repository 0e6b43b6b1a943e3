#pragma once

#include "App/Source/Credentials/CredentialStore.h"
#include "ChannelSettings.h"
#include "tests/support/log/CapturedLog.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <string>

// Empty user settings and a log capture for the credential tests.
class CredentialsFixture : public testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }

    // What another process would read from the settings file right now.
    static QVariant settingOnDisk(const QString& key) {
        return QSettings(QSettings().fileName(), QSettings::NativeFormat).value(key);
    }

    bool logMentions(const std::string& text) const { return log.mentions(text); }

    CredentialStore store{kAppIdentifier};
    CapturedLog log;
};
