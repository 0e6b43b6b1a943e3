#pragma once

#include <QWidget>

// Posted on the default notification centre with the window as its object
// when a storyboard window is about to close.
inline constexpr char kWindowWillCloseNotification[] = "WindowWillCloseNotification";

// A top-level window of the storyboard: shows one view, announces its closing
// and is deleted once closed.
class StoryboardWindow : public QWidget {
    Q_OBJECT
public:
    StoryboardWindow();

    void setContentView(QWidget* view);

protected:
    void closeEvent(QCloseEvent* event) override;
};
