#pragma once

#include <QImage>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double cornerRadius_ = 0;
};
