#include "Platform/SystemConfiguration/NetworkManager/QtEventThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

// The thread owns the process's QCoreApplication, named as it was given: work
// runs there, and destroying the thread ends the loop and the application, so
// that a later owner can make another. The second round ends it before any
// work was posted.
TEST(QtEventThreadTest, RunsWorkOnItsThreadAndEndsTheApplicationWhenDestroyed) {
    for (const bool postWork : {true, false}) {
        {
            QtEventThread events("SomeHelper");
            if (postWork) {
                std::thread::id workThread;
                bool applicationSeen = false;
                QString name;
                events.invoke([&] {
                    workThread = std::this_thread::get_id();
                    applicationSeen = QCoreApplication::instance() != nullptr;
                    name = QCoreApplication::applicationName();
                });
                EXPECT_NE(workThread, std::this_thread::get_id());
                EXPECT_TRUE(applicationSeen);
                EXPECT_EQ(name.toStdString(), "SomeHelper");
            }
        }
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}
