#pragma once

#include "App/Screens/AlternateUrlTableModel.h"
#include "App/Screens/AlternateUrls.h"
#include "App/Screens/Base/AppEngine.h"
#include "ui_Setting.h"

#include <QStringList>

class QComboBox;

// The classic settings screen: the default server, protocol and purpose that
// the home screen opens with, and the list of alternate URLs.
class Setting : public AppEngine, public Ui_Setting {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    void SettingSetCountry(QComboBox* sender);
    void SettingSetProtocol(QComboBox* sender);
    void SettingSetPurpose(QComboBox* sender);
    void DoAddNewURL(QObject* sender);
    void SettingRemoveURL(const QModelIndex& row);

    const QStringList& urls() const { return URLs; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void fillServerPicker();
    void showFlagOf(const QString& country);
    AlternateUrlStoreCall storeCall();

    QStringList URLs;
    AlternateUrlTableModel urlTable_;
};
