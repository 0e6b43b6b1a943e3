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
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), cornerRadius_, cornerRadius_);
    painter.setClipPath(clip);
    const QSizeF filled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - filled.width()) / 2, (height() - filled.height()) / 2,
                        filled.width(), filled.height());
    painter.drawImage(target, image_);
    // A faint rim keeps light pictures apart from a light background.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_,
                            cornerRadius_);
}
