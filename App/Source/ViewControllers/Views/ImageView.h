#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

// Shows one picture filling the view (cropped to keep its proportions), with
// corners rounded by cornerRadius. An empty view paints nothing.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    void clear();

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    // Draws a picture as an image view of that area and corner radius shows it.
    static void paint(QPainter& painter, const QRect& area, const QImage& image,
                      double cornerRadius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double cornerRadius_ = 0;
};
