#pragma once

#include <QString>

class ImageView;

// Shows a country's flag in an image view: at once when it has been fetched
// before, else the view is emptied and gets the flag when the download
// arrives. A failed download, or an image view gone meanwhile, changes nothing.
class CountryFlag {
public:
    static void load(const QString& country, ImageView* imageView);
};
