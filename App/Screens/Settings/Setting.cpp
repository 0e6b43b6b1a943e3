#include "App/Screens/Settings/Setting.h"

#include "App/Screens/AlternateUrlCell.h"
#include "App/Screens/AlternateUrls.h"
#include "App/Source/Utils/FlagImage.h"
#include "Platform/Log/Log.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

QWidget* Setting::loadView() {
    auto* view = new QWidget();
    setupUi(view);
    return view;
}

void Setting::viewDidLoad() {
    AppEngine::viewDidLoad();
    withStore([this](DataBase& store) { URLs = readAlternateUrls(store); });
    fillServerPicker();
    UrlList->setModel(&urlTable_);
    UrlList->horizontalHeader()->setStretchLastSection(true);
    UrlList->verticalHeader()->hide();
    UrlList->verticalHeader()->setDefaultSectionSize(44);
    UrlList->setSelectionMode(QAbstractItemView::NoSelection);
    reloadUrlList();

    connect(SettingCountryList, &QComboBox::activated, this,
            [this] { SettingSetCountry(SettingCountryList); });
    connect(SettingProtocolList, &QComboBox::activated, this,
            [this] { SettingSetProtocol(SettingProtocolList); });
    connect(SettingPurposeList, &QComboBox::activated, this,
            [this] { SettingSetPurpose(SettingPurposeList); });
    connect(BtnAddURL, &QPushButton::clicked, this, [this] { DoAddNewURL(BtnAddURL); });
    connect(SettingNewURL, &QLineEdit::returnPressed, this, [this] { DoAddNewURL(SettingNewURL); });
}

// One item per stored server after the file's own items; the saved default
// server, when stored, is shown. The picker's selection stays as it is.
void Setting::fillServerPicker() {
    std::vector<ServerRow> rows;
    withStore([&rows](DataBase& store) { rows = store.getAllServers(); });
    const QSignalBlocker quiet(SettingCountryList);
    // A combo box selects the first item added to it; the name label, not the
    // picker, shows the default server.
    const int selected = SettingCountryList->currentIndex();
    for (const ServerRow& row : rows) {
        SettingCountryList->addItem(QString::fromStdString(row.at("country")),
                                    QString::fromStdString(row.at("sid")));
    }
    SettingCountryList->setCurrentIndex(selected);
    const std::optional<QString> saved = GetSavedValueWithKey(QStringLiteral("DefaultServer"));
    if (!saved) {
        return;
    }
    for (const ServerRow& row : rows) {
        if (QString::fromStdString(row.at("sid")) == *saved) {
            const QString country = QString::fromStdString(row.at("country"));
            SettingServerName->setText(country);
            showFlagOf(country);
            return;
        }
    }
}

void Setting::showFlagOf(const QString& country) {
    std::optional<std::string> iso;
    withStore([&](DataBase& store) { iso = store.getSelectedServersFlag(country.toStdString()); });
    SettingServerFlag->setImage(iso ? flagImageForIso(QString::fromStdString(*iso)) : QImage());
}

void Setting::SettingSetCountry(QComboBox* sender) {
    const QString country = sender->currentText();
    const QString sid = sender->currentData().toString();
    SettingServerName->setText(country);
    showFlagOf(country);
    Log::notice("Default server id %s", sid.toUtf8().constData());
    SaveValueswithKey(QStringLiteral("DefaultServer"), sid);
}

void Setting::SettingSetProtocol(QComboBox* sender) {
    SettingProtocolLbl->setText(sender->currentText());
    Log::notice("Protocol TAg %ld", static_cast<long>(sender->currentIndex()));
    SaveValueswithKey(QStringLiteral("DefaultProtocol"), QString::number(sender->currentIndex()));
}

void Setting::SettingSetPurpose(QComboBox* sender) {
    SettingPurposeLbl->setText(sender->currentText());
    Log::notice("Purpose TAg %ld", static_cast<long>(sender->currentIndex()));
    SaveValueswithKey(QStringLiteral("DefaultPurpose"), QString::number(sender->currentIndex()));
}

void Setting::DoAddNewURL(QObject*) {
    const QString text = SettingNewURL->text();
    const QString error = alternateUrlEntryError(text);
    if (!error.isEmpty()) {
        SettingsURlError->setText(error);
        return;
    }
    withStore([this, &text](DataBase& store) {
        insertAlternateUrl(store, text);
        URLs = readAlternateUrls(store);
    });
    reloadUrlList();
    SettingNewURL->clear();
    SettingsURlError->clear();
}

void Setting::SettingRemoveURL(QAbstractButton* sender) {
    const QString url = sender->property(kAlternateUrlProperty).toString();
    Log::notice("%s", url.toUtf8().constData());
    withStore([this, &url](DataBase& store) {
        store.DeleteURL(url.toStdString());
        URLs = readAlternateUrls(store);
    });
    reloadUrlList();
}

void Setting::reloadUrlList() {
    showAlternateUrls(UrlList, urlTable_, URLs,
                      [this](QAbstractButton* remove) { SettingRemoveURL(remove); });
}
