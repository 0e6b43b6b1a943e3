#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <future>

// The application's pictures: SVG resources rendered at whatever size and
// pixel ratio a widget asks for.
class AppImages {
public:
    static QIcon connectButtonImage();    // "connect_button"
    static QIcon disconnectButtonImage(); // "disconnect_button"

    // Any picture of the application by name ("world_map", "pin", "menu", ...).
    static QIcon named(const QString& name);
    // The picture at its own size (logical pixels) and the given pixel ratio.
    static QPixmap pixmapNamed(const QString& name, qreal devicePixelRatio);
    // The same picture drawn on a worker thread, for a caller with other work
    // to do meanwhile (QPixmap::fromImage of the result: the same pixels).
    static std::future<QImage> imageNamedLater(const QString& name, qreal devicePixelRatio);

private:
    static QImage imageNamed(const QString& name, qreal devicePixelRatio);
};
