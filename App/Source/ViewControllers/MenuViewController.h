#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"
#include "App/Source/ViewControllers/ClickListener.h"
#include "App/Source/ViewControllers/EventListener.h"
#include "App/Source/ViewControllers/ListenerReference.h"
#include "App/Source/ViewControllers/ViewController.h"
#include "ui_MenuViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class CellTableModel;
class ServerCellView;

// The server menu: a panel with the protocol pop-up and the chosen protocol's
// servers from the web service. Reports the chosen server, or a click outside
// the panel, to its listener.
class MenuViewController : public ViewController,
                           public ClickListener,
                           public Ui_MenuViewController {
    Q_OBJECT
    Q_INTERFACES(ClickListener)
public:
    explicit MenuViewController(QObject* parent = nullptr);

    EventListener* listener() const { return listener_.get(); }
    void setListener(QObject* listener) { listener_.set(listener); }

    const QList<ServerInfo>& servers() const { return servers_; }

    // "PPTP", "L2TP", "OpenVPN TCP", "OpenVPN UDP".
    static const QStringList& titles();
    static VPNProtocol protocolForString(const QString& title);

    // Table data source: a cell for the "ServerCell" column, none for others.
    // The table asks for the rows it shows only; the cell is one reusable
    // view, filled for the row asked for.
    int numberOfRowsInTableView() const;
    ServerCellView* viewForTableColumn(const QString& columnIdentifier, int row);
    CellTableModel* tableModel() const { return tableModel_; }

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
    void reloadServersTable();

    ListenerReference<EventListener> listener_;
    CellTableModel* tableModel_ = nullptr;
    QPointer<ServerCellView> reusableCell_;
    QList<ServerInfo> servers_;
    quint64 latestListRequest_ = 0;
};
