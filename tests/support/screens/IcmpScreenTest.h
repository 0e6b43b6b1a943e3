#pragma once

#include "App/Data/DataBase.h"
#include "Platform/Storyboard/Storyboard.h"
#include "tests/support/icmp/IcmpHostsTest.h"
#include "tests/support/icmp/IcmpTestHosts.h"
#include "tests/support/screens/ClassicStoryboard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <memory>
#include <string>

// A classic-screen test among the ICMP test hosts (its program takes main()
// from AppIcmpWidgetTests.cpp): every program may ping, nothing is saved, the
// store is empty, and screens open from the application's interface file.
class IcmpScreenTest : public IcmpHostsTest {
protected:
    void SetUp() override {
        IcmpHostsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        QSettings().clear();
        QFile::remove(QString::fromStdString(DataBase::filePath()));
        DataBase().createTableNamed();
        QString error;
        storyboard = makeClassicStoryboard(error);
        ASSERT_TRUE(storyboard) << error.toStdString();
    }

    // A free server of `country` (flag `iso`) reached at `dns`.
    static void addServer(const std::string& sid, const std::string& country,
                          const std::string& dns, const std::string& iso = "de") {
        DataBase().insertServer(sid, country, dns, "1194", "", "1", "1", "1", "1", "0", "0", "0",
                                "0", "0", "0", "0", "1", "0", iso, "1");
    }

    std::unique_ptr<Storyboard> storyboard;
};
