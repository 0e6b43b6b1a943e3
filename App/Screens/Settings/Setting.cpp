/*
 * Runs the settings form: three pickers whose choices are saved as defaults, and an editable list
 * of alternate URLs. viewDidLoad reads the stored URLs, fills the server picker, hands the URLs to
 * the table model and connects the controls last. A pick updates its label and is saved at once
 * under its own key, so there is no separate save step. Adding and removing URLs is left to shared
 * helpers, which get URLs and urlTable_ together, since the table shows what the list holds.
 */
#include "App/Screens/Settings/Setting.h"

#include "App/Flags/FlagCache.h"
#include "App/Screens/AlternateUrls.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"
#include "Platform/Log/Log.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

QWidget* Setting::loadView() {
    auto* view = new QWidget();
    setupUi(view);
    return view;
}

void Setting::viewDidLoad() {
    AppEngine::viewDidLoad();
    // When reading fails, the assignment does not happen and the table is later given URLs as it
    // stood.
    withStore([this](DataBase& store) { URLs = readAlternateUrls(store); });
    fillServerPicker();
    UrlList->setModel(&urlTable_);
    UrlList->verticalHeader()->hide();
    UrlList->verticalHeader()->setDefaultSectionSize(44);
    drawAlternateUrlRows(UrlList, [this](const QModelIndex& row) { SettingRemoveURL(row); });
    urlTable_.setUrls(URLs);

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
// server, when stored, is shown in the name label. The picker's selection
// stays as it was.
void Setting::fillServerPicker() {
    // Declared outside the store call because both loops below need the rows. It stays empty when
    // the call fails, and the picker then gains no items.
    std::vector<ServerRow> rows;
    withStore([&rows](DataBase& store) { rows = store.getAllServers(); });
    const QSignalBlocker quiet(SettingCountryList);
    // Must be read before items are added. An empty picker gives -1 here, the first addItem moves
    // it to 0, and putting -1 back makes the placeholder show.
    const int selected = SettingCountryList->currentIndex();
    for (const ServerRow& row : rows) {
        SettingCountryList->addItem(ServiceText::bounded(QString::fromStdString(row.at("country"))),
                                    QString::fromStdString(row.at("sid")));
    }
    // A combo box selects the first item added to it.
    SettingCountryList->setPlaceholderText(QStringLiteral("Choose a server"));
    SettingCountryList->setCurrentIndex(selected);
    const std::optional<QString> saved = GetSavedValueWithKey(QStringLiteral("DefaultServer"));
    if (!saved) {
        return;
    }
    // The match is on sid, not on the country name. A saved sid that is no longer stored leaves
    // the name label and the flag as they were.
    for (const ServerRow& row : rows) {
        if (QString::fromStdString(row.at("sid")) == *saved) {
            const QString country = QString::fromStdString(row.at("country"));
            ServiceText::show(SettingServerName, country);
            showFlagOf(country);
            return;
        }
    }
}

void Setting::showFlagOf(const QString& country) {
    std::optional<std::string> iso;
    withStore([&](DataBase& store) { iso = store.getSelectedServersFlag(country.toStdString()); });
    // iso is empty both when the store has no flag for the country and when the call failed;
    // either way a null image is set.
    SettingServerFlag->setImage(iso ? FlagCache::shared().pictureOfIso(QString::fromStdString(*iso))
                                    : QImage());
}

void Setting::SettingSetCountry(QComboBox* sender) {
    const QString country = sender->currentText();
    // The sid is the item data that fillServerPicker attached; an item without data yields an
    // empty text.
    const QString sid = sender->currentData().toString();
    ServiceText::show(SettingServerName, country);
    showFlagOf(country);
    Log::notice("Default server id %s", sid.toUtf8().constData());
    SaveValueswithKey(QStringLiteral("DefaultServer"), sid);
}

void Setting::SettingSetProtocol(QComboBox* sender) {
    SettingProtocolLbl->setText(sender->currentText());
    Log::notice("Protocol TAg %ld", static_cast<long>(sender->currentIndex()));
    // The position is saved, not the text: the third item is stored as "2", so reordering the
    // items changes what saved values mean.
    SaveValueswithKey(QStringLiteral("DefaultProtocol"), QString::number(sender->currentIndex()));
}

void Setting::SettingSetPurpose(QComboBox* sender) {
    SettingPurposeLbl->setText(sender->currentText());
    Log::notice("Purpose TAg %ld", static_cast<long>(sender->currentIndex()));
    SaveValueswithKey(QStringLiteral("DefaultPurpose"), QString::number(sender->currentIndex()));
}

// The button and the Return key both end here; the sender is ignored and the text is taken from
// SettingNewURL.
void Setting::DoAddNewURL(QObject*) {
    addAlternateUrl(storeCall(), *SettingNewURL, *SettingsURlError, URLs, urlTable_);
}

void Setting::SettingRemoveURL(const QModelIndex& row) {
    removeAlternateUrl(storeCall(), row, URLs, urlTable_);
}

// The returned function holds this screen's pointer, so it must not outlive the screen. It passes
// on withStore's result, which tells the helpers whether the call went through.
AlternateUrlStoreCall Setting::storeCall() {
    return [this](const std::function<void(DataBase&)>& call) {
        return withStore(call);
    };
}
