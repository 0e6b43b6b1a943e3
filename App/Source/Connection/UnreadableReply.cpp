/*
 * Marks an error text with a fixed prefix and recognises it by that prefix.
 */
#include "App/Source/Connection/UnreadableReply.h"

namespace {

const QString kMark = QStringLiteral("Unreadable reply: ");

} // namespace

QString unreadableReplyError(const QString& detail) {
    return kMark + detail;
}

bool isUnreadableReply(const QString& error) {
    return error.startsWith(kMark);
}
