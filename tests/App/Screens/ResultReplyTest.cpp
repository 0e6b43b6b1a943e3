// The sign-up and reset reply as every screen reads it: "success" exactly is
// a success; otherwise the service's words, or our text when it gave none.
#include "App/Screens/ResultReply.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultReply, ReadsTheResultAndAlwaysHasAText) {
    const QString ours =
        QStringLiteral("The service's answer could not be read. Please try again later.");
    const struct {
        const char* reply;
        bool succeeded;
        QString message;
    } table[] = {
        {R"({"result":"success","message":"Done"})", true, QStringLiteral("Done")},
        {R"({"result":"failed","message":"Taken"})", false, QStringLiteral("Taken")},
        {R"({"result":"Success","message":"Taken"})", false, QStringLiteral("Taken")},
        {R"({"result":"failed","message":""})", false, ours},
        {R"({"result":"failed"})", false, ours},
        {R"({"result":"failed","message":7})", false, ours},
        {R"(["success"])", false, ours},
        {"<!DOCTYPE html><p>busy</p>", false, ours},
    };
    for (const auto& row : table) {
        const ResultReply read = ResultReply::read(QString::fromUtf8(row.reply));
        EXPECT_EQ(read.succeeded, row.succeeded) << row.reply;
        EXPECT_EQ(read.message, row.message) << row.reply;
    }
}

} // namespace
