/*
 * Feeds a list of servers to Qt views as rows of text and image. A flag that is not cached yet is
 * returned as a null image and its load is started; the load's callback announces the rows
 * changed, which makes a view ask for the image again.
 */
#include "App/Source/ViewControllers/Views/ServerMenuModel.h"

#include "App/Flags/FlagCache.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"

#include <QImage>

void ServerMenuModel::setServers(const QList<ServerInfo>& servers) {
    beginResetModel();
    servers_ = servers;
    endResetModel();
}

int ServerMenuModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(servers_.size());
}

QVariant ServerMenuModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= servers_.size()) {
        return {};
    }
    const ServerInfo& server = servers_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ServiceText::bounded(server.name());
    case Qt::DecorationRole:
        return flagOf(server.country());
    default:
        return {};
    }
}

QImage ServerMenuModel::flagOf(const QString& country) const {
    FlagCache& flags = FlagCache::shared();
    if (QImage flag = flags.cached(country); !flag.isNull()) {
        return flag;
    }
    auto* self = const_cast<ServerMenuModel*>(this);
    flags.load(country, self, [self](const QImage&) {
        // The list may have been replaced during the load, so the whole range is announced instead
        // of a remembered row. An empty list has no first or last index to name.
        if (!self->servers_.isEmpty()) {
            emit self->dataChanged(self->index(0), self->index(self->rowCount() - 1),
                                   {Qt::DecorationRole});
        }
    });
    return {};
}
