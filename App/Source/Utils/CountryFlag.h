#pragma once

#include <QString>

class ImageView;

// Downloads a country's flag and shows it in an image view, in a later turn of
// the event loop. A failed download, or an image view gone meanwhile, changes nothing.
class CountryFlag {
public:
    static void load(const QString& country, ImageView* imageView);
};
