#pragma once

#include "App/Source/Credentials/StoredCredentials.h"
#include "tests/support/credentials/CredentialAnswers.h"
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

    static std::optional<QString> loadedPassword() {
        return answerOf([](auto done) { StoredCredentials::loadPassword(std::move(done)); });
    }

    bool logMentions(const std::string& text) const { return log.mentions(text); }

    CapturedLog log;
};
