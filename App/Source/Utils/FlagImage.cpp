#include "App/Source/Utils/FlagImage.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

QImage flagImageForIso(const QString& iso) {
    // The code comes from the web service: letters only, so it names a file
    // of the flag folder and nothing else.
    static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
    const QString name = iso.toLower();
    if (!code.match(name).hasMatch()) {
        return {};
    }
    QSvgRenderer renderer(QStringLiteral("/usr/share/iso-flags-svg/country-4x3/%1.svg").arg(name));
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(84, 63, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}
