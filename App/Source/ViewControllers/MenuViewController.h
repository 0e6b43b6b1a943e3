#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"
#include "App/Source/ViewControllers/ClickListener.h"
#include "App/Source/ViewControllers/EventListener.h"
#include "App/Source/ViewControllers/ListenerReference.h"
#include "Platform/Storyboard/StoryboardViewController.h"
#include "ui_MenuViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class ServerMenuModel;

// The server menu: a panel with the protocol pop-up and the chosen protocol's
// servers from the web service. Reports the chosen server, or a click outside
// the panel, to its listener.
class MenuViewController : public StoryboardViewController,
                           public ClickListener,
                           public Ui_MenuViewController {
    Q_OBJECT
    Q_INTERFACES(ClickListener)
public:
    explicit MenuViewController(QObject* parent = nullptr);

    EventListener* listener() const { return listener_.get(); }
    void setListener(QObject* listener) { listener_.set(listener); }

    // The servers the menu lists, in its order.
    const QList<ServerInfo>& servers() const;

    // "PPTP", "L2TP", "OpenVPN TCP", "OpenVPN UDP".
    static const QStringList& titles();
    static VPNProtocol protocolForString(const QString& title);

    // Actions of the pop-up, the reload button and the table.
    void protocolSelected();
    void reloadButtonClicked();
    void cellChangeSelected();

    void onClick(QMouseEvent* event) override;

    // Moves the panel in from the left edge.
    void slideIn();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void updateDropDownItems();
    void updateServersList();

    ListenerReference<EventListener> listener_;
    ServerMenuModel* const serverRows_;
    quint64 latestListRequest_ = 0;
};
