/*
 * Paints one picture cropped to an area with rounded corners. The setters store a value and
 * schedule a repaint; the drawing is in the static paint(), which ServerMenuDelegate also uses
 * without a widget.
 */
#include "App/Source/ViewControllers/Views/ImageView.h"

#include <QPainter>
#include <QPainterPath>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ImageView::clear() {
    setImage(QImage());
}

void ImageView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    paint(painter, rect(), image_, cornerRadius_);
}

// The rim is drawn whatever the image holds, so callers test for a null image first. The painter's
// state is restored on return.
void ImageView::paint(QPainter& painter, const QRect& area, const QImage& image,
                      double cornerRadius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(area, cornerRadius, cornerRadius);
    // Intersecting keeps a clip the caller has already set, such as that of a table being painted.
    painter.setClipPath(clip, Qt::IntersectClip);
    // Scales until both sides cover the area, then centres the excess. A 640 by 480 picture in a
    // 24 by 24 area becomes 32 by 24 and starts 4 to the left, where the clip cuts it.
    const QSizeF filled = image.size().scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.x() + (area.width() - filled.width()) / 2,
                        area.y() + (area.height() - filled.height()) / 2, filled.width(),
                        filled.height());
    painter.drawImage(target, image);
    painter.restore();
    // A faint rim keeps light pictures apart from a light background.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel line wholly inside the area.
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
    painter.restore();
}
