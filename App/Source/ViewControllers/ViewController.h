#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Runs one view: makes it on first use (loadView), then prepares it once
// (viewDidLoad). The view lives as long as the controller, wherever it is shown.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    // The view, made straight inside `container` if it is not made yet: a
    // tree with a style sheet that moves to another parent is styled again.
    QWidget* viewInside(QWidget* container);

protected:
    // Makes the root view with its contents from the interface file, as a
    // child of parentForView().
    virtual QWidget* loadView() = 0;
    virtual void viewDidLoad() {}
    QWidget* parentForView() const { return parentForView_; }

private:
    QPointer<QWidget> view_;
    QWidget* parentForView_ = nullptr;
};
