/*
 * Tests the email before the password, so with both empty only the email's message comes back.
 */
#include "App/Screens/SignInEntry.h"

QString signInEntryError(const QString& email, const QString& password) {
    if (email.isEmpty()) {
        return QStringLiteral("Email not provided");
    }
    if (password.isEmpty()) {
        return QStringLiteral("Password not provided");
    }
    return {};
}
