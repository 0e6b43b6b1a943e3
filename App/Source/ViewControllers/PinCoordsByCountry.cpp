/*
 * Finds a country's pin position by searching a small constant table from the start. The numbers
 * belong to the drawing of the map, so a redrawn map needs new ones.
 */
#include "App/Source/ViewControllers/PinCoordsByCountry.h"

#include <array>
#include <utility>

namespace {

// The country is compared exactly: "czech_republic" finds (326, 359), while "Czech Republic" finds
// nothing and gives (0, 0).
struct Pin {
    const char* country;
    double x;
    double y;
};

// world_map.svg is drawn so that each of these points lands on its country.
constexpr std::array kPins = {
    Pin{"australia", 486, 259},      Pin{"brazil", 240, 275},         Pin{"canada", 187, 374},
    Pin{"czech_republic", 326, 359}, Pin{"france", 310, 353},         Pin{"germany", 321, 361},
    Pin{"hong_kong", 462, 322},      Pin{"italy", 325, 347},          Pin{"netherlands", 315, 363},
    Pin{"new_zealand", 535, 229},    Pin{"norway", 316, 378},         Pin{"singapore", 448, 295},
    Pin{"spain", 303, 346},          Pin{"sweden", 328, 378},         Pin{"switzerland", 318, 355},
    Pin{"turkey", 353, 342},         Pin{"united_kingdom", 304, 369}, Pin{"usa", 184, 344},
};

} // namespace

QPointF PinCoordsByCountry::getPinCoordsForCountry(const QString& country) {
    for (const Pin& pin : kPins) {
        if (country == QLatin1String(pin.country)) {
            return {pin.x, pin.y};
        }
    }
    return {0, 0};
}
