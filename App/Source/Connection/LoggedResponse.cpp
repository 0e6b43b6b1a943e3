#include "App/Source/Connection/LoggedResponse.h"

#include <QRegularExpression>

QString loggedResponseText(const QString& text) {
    // A JSON string (escapes included) or any other bare value after the key.
    static const QRegularExpression pskValue(
        QStringLiteral(R"re(("psk"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re"));
    QString logged = text;
    logged.replace(pskValue, QStringLiteral(R"re(\1"(hidden)")re"));
    return logged;
}
