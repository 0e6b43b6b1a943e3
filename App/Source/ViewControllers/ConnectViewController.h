#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"
#include "App/Source/ViewControllers/EventListener.h"
#include "App/Source/ViewControllers/Views/EdgeConstraint.h"
#include "Platform/Storyboard/ModalAlert.h"
#include "Platform/Storyboard/StoryboardViewController.h"
#include "Shared/Protocol/Xpc.pb.h"
#include "ui_ConnectViewController.h"

#include <memory>
#include <optional>

class MenuViewController;

// The connect view: VPN credentials, the chosen server, the connection status
// on a world map, the server menu button and the connect/disconnect button.
// Talks to the helper through the shared XPCConnection.
class ConnectViewController : public StoryboardViewController,
                              public EventListener,
                              public Ui_ConnectViewController {
    Q_OBJECT
    Q_INTERFACES(EventListener)
public:
    explicit ConnectViewController(QObject* parent = nullptr);
    ~ConnectViewController() override;

    MenuViewController* menuController = nullptr;
    std::unique_ptr<EdgeConstraint> pinImageLeading;
    std::unique_ptr<EdgeConstraint> pinImageBottom;

    bool connected() const { return connected_; }
    const std::optional<ServerInfo>& currentServer() const { return currentServer_; }

    // Asks the helper whether a tunnel is up and shows the answer.
    void updateStatus();

    void menuButtonClicked();
    void connectButtonClicked();
    // Saves the edited credential field at once.
    void controlTextDidChange(QLineEdit* field);

    void onClose() override;
    void onServerSelected(const ServerInfo& server) override;

    static std::optional<AlertText> errorDialogForExtStatus(kavrin::ExtStatus extStatus);
    // "OpenVPN TCP", "OpenVPN UDP", "PPTP", "L2TP"; no text for other codes.
    static QString stringForProtocol(VPNProtocol protocol);
    static kavrin::Protocol VPNProtocolToProtocol(VPNProtocol protocol);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void fillCredentials();
    void connectToServer();
    void disconnectFromServer();
    void finishConnecting(std::optional<AlertText> alert);
    void finishDisconnecting();
    void finishStatus();

    void checkConnectButtonEnabled();
    void updateConnectButton(bool isConnected);
    void setViewEnabled(bool enabled);
    void updateServerInfo();
    void updatePin();
    bool hasPortlessProtocol() const;

    bool connected_ = false;
    std::optional<ServerInfo> currentServer_;
};
