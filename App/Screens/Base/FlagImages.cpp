/*
 * Turns a country code into an icon through a cache that lasts as long as the process. Trimming
 * and lower-casing come first, so " US" and "us" share one entry.
 */
#include "App/Screens/Base/FlagImages.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

QString FlagImages::folder() {
    return QStringLiteral("/usr/share/iso-flags-svg/country-4x3");
}

QIcon FlagImages::named(const QString& iso) {
    static QHash<QString, QIcon> loaded;
    const QString code = iso.trimmed().toLower();
    const auto found = loaded.constFind(code);
    if (found != loaded.constEnd()) {
        return *found;
    }
    // Only a plain code may name a file: the text comes from the service.
    static const QRegularExpression plainCode(QStringLiteral("^[a-z]{2}$"));
    const QString path = folder() + QLatin1Char('/') + code + QStringLiteral(".svg");
    const bool known = plainCode.match(code).hasMatch() && QFileInfo::exists(path);
    const QIcon icon(known ? path : QStringLiteral(":/images/flag-unknown.svg"));
    // The neutral flag is cached as well, so a code without a picture is not looked up on disk
    // again.
    loaded.insert(code, icon);
    return icon;
}
