#pragma once

#include <QString>

// The message for a sign-in that may not be sent: the email, then the
// password, must be given. An empty text when both are.
QString signInEntryError(const QString& email, const QString& password);
