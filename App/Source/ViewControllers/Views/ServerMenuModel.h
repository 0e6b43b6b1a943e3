#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"

#include <QAbstractListModel>
#include <QList>

// The server menu's rows: each server's name, bounded and plain, and its flag
// once the flag cache has it. Only the rows a view asks a flag for, the rows
// it shows, start a download; when one arrives the rows are announced changed
// so that the view draws the flag.
class ServerMenuModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<ServerInfo>& servers() const { return servers_; }
    void setServers(const QList<ServerInfo>& servers);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The name as text, the flag as a QImage (null until it is here).
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QImage flagOf(const QString& country) const;

    QList<ServerInfo> servers_;
};
