#pragma once

#include <QProgressBar>

// An indeterminate progress bar that is seen only while it runs.
class ProgressIndicator : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }

private:
    bool animating_ = false;
};
