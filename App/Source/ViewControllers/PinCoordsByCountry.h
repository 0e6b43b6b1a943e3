#pragma once

#include <QPointF>
#include <QString>

// Where the map pin of a country stands on the connect view's world map: x is
// the distance of the pin's left edge from the view's left edge, y that of the
// pin's bottom from the view's bottom. The zero point means "no pin".
class PinCoordsByCountry {
public:
    // Exact, case-sensitive country key; an unknown or null key gives (0, 0).
    static QPointF getPinCoordsForCountry(const QString& country);
};
