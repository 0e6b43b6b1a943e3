#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// The alternate URL table: one "URL" column, a row per stored URL, which
// gives its URL as its display text, tooltip and accessible text.
class AlternateUrlTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setUrls(const QStringList& urls);
    const QStringList& urls() const { return urls_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList urls_;
};
