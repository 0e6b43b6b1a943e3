#pragma once

#include <QIcon>
#include <QString>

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
};
