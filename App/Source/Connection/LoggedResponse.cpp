#include "App/Source/Connection/LoggedResponse.h"

#include <QRegularExpression>

namespace {

// A JSON string (escapes included) or any other bare value after the key.
const QString kPskValue = QStringLiteral(R"re(("psk"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re");

// The text up to the last "psk" key whose value the cut has split.
QString withoutSplitKey(QString prefix) {
    static const QRegularExpression wholeValue(
        QStringLiteral(R"re("psk"\s*:\s*("(?:[^"\\]|\\.)*"|[^,}\]\s"]+[,}\]\s]))re"));
    const qsizetype key = prefix.lastIndexOf(QLatin1String("\"psk\""));
    if (key >= 0 && !wholeValue
                         .match(prefix, key, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption)
                         .hasMatch()) {
        prefix.truncate(key);
    }
    return prefix;
}

} // namespace

QString loggedResponseText(const QString& text) {
    static const QRegularExpression pskValue(kPskValue);
    QString logged =
        text.size() > kLoggedCharacters ? withoutSplitKey(text.left(kLoggedCharacters)) : text;
    logged.replace(pskValue, QStringLiteral(R"re(\1"(hidden)")re"));
    return logged;
}

QString loggedResponseSize(const QString& text) {
    if (text.size() <= kLoggedCharacters) {
        return {};
    }
    return QStringLiteral(" (%1 characters, the first %2 logged)")
        .arg(text.size())
        .arg(kLoggedCharacters);
}
