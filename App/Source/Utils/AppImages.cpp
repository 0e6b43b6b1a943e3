/*
 * Loads the application's SVG resources by name, as icons or as finished pixels. Icons keep the
 * resource path and leave the drawing to QIcon, while pixmapNamed and imageNamedLater both draw
 * through imageNamed.
 */
#include "App/Source/Utils/AppImages.h"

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
    return QPixmap::fromImage(imageNamed(name, devicePixelRatio));
}

// The returned future must be kept: one from std::async waits for its task when destroyed, so
// dropping it makes the call block.
std::future<QImage> AppImages::imageNamedLater(const QString& name, qreal devicePixelRatio) {
    return std::async(std::launch::async,
                      [name, devicePixelRatio] { return imageNamed(name, devicePixelRatio); });
}

// Only image painting here: it is safe on any thread.
QImage AppImages::imageNamed(const QString& name, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath(name));
    // Sized in device pixels: a 24x24 picture at ratio 2 gets a 48x48 image.
    QImage image(renderer.defaultSize() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Set after painting, so the painter worked in plain pixels; the 48x48 image then counts as
    // 24x24 logical ones.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}
