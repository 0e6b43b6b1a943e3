/*
 * Sets the error's own text, read as UTF-8, into one fixed sentence.
 */
#include "App/Screens/StoreAlertText.h"

QString storeAlertText(const StoreError& error) {
    return QStringLiteral("The server list could not be read or saved (%1).")
        .arg(QString::fromUtf8(error.what()));
}
