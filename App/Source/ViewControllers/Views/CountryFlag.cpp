/*
 * Shows a cached flag at once, or else empties the view and waits for the cache to deliver it.
 */
#include "App/Source/ViewControllers/Views/CountryFlag.h"

#include "App/Flags/FlagCache.h"
#include "App/Source/ViewControllers/Views/ImageView.h"

void CountryFlag::load(const QString& country, ImageView* imageView) {
    FlagCache& cache = FlagCache::shared();
    if (const QImage flag = cache.cached(country); !flag.isNull()) {
        imageView->setImage(flag);
        return;
    }
    // Keeps a reused view from showing the previous country's flag during the download.
    imageView->clear();
    cache.load(country, imageView, [imageView](const QImage& flag) { imageView->setImage(flag); });
}
