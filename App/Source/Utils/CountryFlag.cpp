/*
 * Fetches flag bytes through the shared RestService, decodes them and posts the picture to the
 * image view, which is tracked by a QPointer throughout.
 */
#include "App/Source/Utils/CountryFlag.h"

#include "App/Source/Connection/RestService.h"
#include "App/Source/ViewControllers/Views/ImageView.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

void CountryFlag::load(const QString& country, ImageView* imageView) {
    QPointer<ImageView> target(imageView);
    RestService::sharedService().loadCountryImage(country, [target](const QByteArray& bytes) {
        QImage image;
        // Bytes that do not decode, empty ones included, leave the view's present picture in
        // place.
        if (!image.loadFromData(bytes) || target.isNull()) {
            return;
        }
        QTimer::singleShot(0, target, [target, image] {
            if (target) {
                target->setImage(image);
            }
        });
    });
}
