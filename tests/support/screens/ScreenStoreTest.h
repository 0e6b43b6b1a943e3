#pragma once

#include "App/Data/DataBase.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "tests/support/files/TestHome.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

// A classic-screen test in a home of its own: saved values and the store live
// below it, and no helper listens there, whatever runs on the machine.
class ScreenStoreTest : public testing::Test {
protected:
    struct StoredServer {
        const char* sid;
        const char* country;
        const char* iso;
    };

    static void SetUpTestSuite() {
        home = new TestHome();
        connection = new SharedInstance<XPCConnection>((*home / "no-helper").string());
    }
    static void TearDownTestSuite() {
        delete connection;
        delete home;
    }

    static std::filesystem::path storeFile() { return *home / "Documents" / "Servers.db"; }

    // No saved values, and a fresh store holding exactly `servers`.
    static void startWith(const std::vector<StoredServer>& servers) {
        QSettings().clear();
        std::filesystem::remove_all(storeFile().parent_path());
        std::filesystem::create_directories(storeFile().parent_path());
        DataBase store(storeFile().string());
        store.createTableNamed();
        for (const StoredServer& server : servers) {
            store.insertServer(server.sid, server.country, "127.0.0.1", "1194udp", "", "1", "1",
                               "1", "1", "0", "0", "0", "0", "0", "0", "0", "1", "0", server.iso,
                               "1");
        }
    }

    static std::optional<QString> saved(const char* key) {
        const QVariant value = QSettings().value(QString::fromLatin1(key));
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

    static inline TestHome* home = nullptr;
    // The shared XPC client, to a socket where nothing listens.
    static inline SharedInstance<XPCConnection>* connection = nullptr;
};
