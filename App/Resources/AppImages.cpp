/*
 * Builds the application's pictures from SVG resources by name, as icons or, for a given pixel
 * ratio, as a pixmap.
 */
#include "App/Resources/AppImages.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/images/%1.svg").arg(name);
}

} // namespace

QIcon AppImages::connectButtonImage() {
    return named(QStringLiteral("connect_button"));
}

QIcon AppImages::disconnectButtonImage() {
    return named(QStringLiteral("disconnect_button"));
}

QIcon AppImages::named(const QString& name) {
    return QIcon(resourcePath(name));
}

QPixmap AppImages::pixmapNamed(const QString& name, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath(name));
    // Sized in device pixels: a 24 by 24 picture at ratio 2 is painted on 48 by 48, and the ratio
    // set afterwards makes it count as 24 by 24 again.
    QPixmap pixmap(renderer.defaultSize() * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
