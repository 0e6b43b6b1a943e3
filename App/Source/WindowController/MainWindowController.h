#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class ConnectViewController;

// The main window's controller: shows the connect view in the window's
// target view and passes the start-up status request on to it.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    explicit MainWindowController(QObject* parent = nullptr);
    ~MainWindowController() override;

    // The container in the main window that receives the connect view.
    QPointer<QWidget> targetView;

    ConnectViewController* viewController() const { return viewController_.get(); }

    // Loads the connect view into targetView; run once targetView is set.
    void awakeFromNib();
    void updateStatus();

private:
    std::unique_ptr<ConnectViewController> viewController_;
};
