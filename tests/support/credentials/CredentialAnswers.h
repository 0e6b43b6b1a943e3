#pragma once

#include "App/Source/Credentials/CredentialStore.h"
#include "ChannelSettings.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// Waits out the credential store's completions: long enough for a call the
// store gives up on.
inline constexpr int kCredentialAnswerMilliseconds =
    2 * CredentialStore::kAnswerBoundMilliseconds + 5000;

// What a loader hands its completion; a test failure when nothing comes.
inline std::optional<QString>
answerOf(const std::function<void(std::function<void(std::optional<QString>)>)>& load) {
    auto answer = std::make_shared<std::optional<std::optional<QString>>>();
    load([answer](std::optional<QString> value) { *answer = std::move(value); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, kCredentialAnswerMilliseconds))
        << "no answer came";
    return answer->value_or(std::nullopt);
}

// Returns once every credential-store call made before has finished: the
// store serves them in order.
inline void settleCredentialStore() {
    auto done = std::make_shared<bool>(false);
    CredentialStore(kAppIdentifier).read("settle", [done](std::optional<std::string>) {
        *done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, kCredentialAnswerMilliseconds));
}
