#pragma once

#include <QString>

// A sign-up or reset reply, read the same way on every screen: a JSON object
// whose "result" is "success" when the service did what was asked, and whose
// "message" says why otherwise.
struct ResultReply {
    bool succeeded = false;
    // The service's "message"; a fixed text of ours when the reply is not a
    // JSON object or holds no "message" text, or an empty one.
    QString message;

    static ResultReply read(const QString& reply);
};
