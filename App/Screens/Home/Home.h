/*
 * Keeps the screen's state in two members: the row of the chosen server and whether a tunnel is
 * up. MakeConnection uses both to choose and build a request, sendConnectionRequest hands it to
 * the helper, and the show functions redraw the screen from the outcome. A failed request changes
 * neither member, so the screen can return to its earlier look.
 */
#pragma once

#include "App/Data/ServerRow.h"
#include "App/Screens/Base/AppEngine.h"
#include "Platform/Notification/NotificationCenter.h"
#include "Shared/Protocol/Xpc.pb.h"
#include "ui_Home.h"

#include <optional>

class QAbstractButton;

// The classic home screen: the chosen server, the purpose and protocol
// pickers, and the connect button that brings a tunnel up and down through
// the helper.
class Home : public AppEngine, public Ui_Home {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void receiveTestNotification(const Notification& notification);
    void HomeDoChangePurpose(QObject* sender);
    void HomeDoChangeProtocol(QObject* sender);
    void MakeConnection(QAbstractButton* sender);
    void DoExit(QObject* sender) override;

    bool isConnected() const { return connected_; }
    const std::optional<ServerRow>& SelectedServer() const { return selectedServer_; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickServer();
    void readSelectedServer();
    void showSelectedServer();
    void selectSavedItem(QComboBox* picker, const QString& key);
    void runHelperCheck();
    void askHelperStatus();
    void showPublicAddress();

    void enableRootButtons(bool enabled);
    std::optional<kavrin::Server> serverToConnect() const;
    void sendConnectionRequest(QAbstractButton* pressed, const kavrin::XPCRequest& request);
    void showFailedRequest(QAbstractButton* pressed, kavrin::Type type);
    void showConnectedState(QAbstractButton* pressed, const QString& country);
    void showDisconnectedState(QAbstractButton* pressed);
    QString selectedCountry() const;
    void finishRequest(QAbstractButton* pressed);

    // Empty until viewDidLoad reads it, and whenever the store yields no row; connecting is then
    // refused.
    std::optional<ServerRow> selectedServer_;
    // Changed by an OK reply to a connect or disconnect, and set by a status reply of CONNECTED.
    bool connected_ = false;
};
