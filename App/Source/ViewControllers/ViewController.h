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

protected:
    // Makes the root view with its contents from the interface file.
    virtual QWidget* loadView() = 0;
    virtual void viewDidLoad() {}

private:
    QPointer<QWidget> view_;
};
