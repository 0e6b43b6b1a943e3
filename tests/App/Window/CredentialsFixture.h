#pragma once

#include "App/Source/Credentials/CredentialStore.h"
#include "ChannelSettings.h"
#include "Platform/Log/Log.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <string>
#include <vector>

// Empty user settings and a log capture for the credential tests.
class CredentialsFixture : public testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        Log::setCaptureSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override { Log::setCaptureSink({}); }

    // What another process would read from the settings file right now.
    static QVariant settingOnDisk(const QString& key) {
        return QSettings(QSettings().fileName(), QSettings::NativeFormat).value(key);
    }

    bool logMentions(const std::string& text) const {
        for (const std::string& line : logLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    CredentialStore store{kAppIdentifier};
    std::vector<std::string> logLines;
};
