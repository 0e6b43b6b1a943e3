/*
 * Posts notifications to observers that count their calls and checks who is reached. A post is
 * matched by name and, where an observer asked for one, by the posting object. Observers are
 * QObjects whose lifetime ends their registration, both between posts and in the middle of one.
 */
#include "Platform/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

TEST(NotificationCenter, DeliversByNameAndObjectAndForgetsDestroyedObservers) {
    NotificationCenter center;
    QObject poster;
    QObject otherPoster;
    auto anyObserver = std::make_unique<QObject>();
    QObject posterObserver;
    int any = 0;
    int fromPoster = 0;
    // A null object means any poster, so this observer should count both ChangeServer posts below.
    center.addObserver(anyObserver.get(), QStringLiteral("ChangeServer"), nullptr,
                       [&any](const Notification&) { ++any; });
    center.addObserver(&posterObserver, QStringLiteral("ChangeServer"), &poster,
                       [&fromPoster, &poster](const Notification& n) {
                           EXPECT_EQ(n.object, &poster);
                           ++fromPoster;
                       });
    center.post(QStringLiteral("ChangeServer"), &poster);
    center.post(QStringLiteral("ChangeServer"), &otherPoster);
    // Nobody observes this name, so the counts stay at 2 for any poster and 1 for the chosen one.
    center.post(QStringLiteral("GetFastestServers"), &poster);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(fromPoster, 1);

    anyObserver.reset();
    center.post(QStringLiteral("ChangeServer"), &poster);
    EXPECT_EQ(any, 2) << "a destroyed observer was called";
    EXPECT_EQ(fromPoster, 2);
}

TEST(NotificationCenter, AnObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    QObject first;
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    // Destroys the second observer while the post is being delivered. This relies on delivery in
    // order of registration: were the second reached first, its count would already be 1.
    center.addObserver(&first, QStringLiteral("N"), nullptr,
                       [&second](const Notification&) { second.reset(); });
    center.addObserver(second.get(), QStringLiteral("N"), nullptr,
                       [&secondCalls](const Notification&) { ++secondCalls; });
    center.post(QStringLiteral("N"));
    EXPECT_EQ(secondCalls, 0);
}
