#pragma once

#include <QString>

// A reply that came but cannot be used (not JSON, nested too deeply, of the
// wrong shape or content type): the service's fault, not the connection's.
// Its error text carries a mark of its own so that callers can say so.
QString unreadableReplyError(const QString& detail);
bool isUnreadableReply(const QString& error);
