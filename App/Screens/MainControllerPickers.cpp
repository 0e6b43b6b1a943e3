// The home panel's pickers and the settings panel's pickers: each sets its
// label only; nothing is saved.
#include "App/Flags/FlagCache.h"
#include "App/Screens/MainController.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"

#include <QComboBox>

void MainController::HomeDoChangePurpose(QObject*) {
    HomePurposeLbl->setText(BtnHomePurpose->currentText());
}

// The label set here is what serverToConnect() reads, so the choice takes effect at the next
// connect.
void MainController::HomeDoChangeProtocol(QObject*) {
    HomeProtocolLbl->setText(BtnHomeProtocol->currentText());
}

// Only opens the server panel; the choice itself is made in CellSelected().
void MainController::HomeGetServer(QObject*) {
    showPanel(ServerView);
}

void MainController::SettingSetCountry(QComboBox* sender) {
    const QString country = sender->currentText();
    ServiceText::show(SettingServerName, country);
    // Stays empty when the store call fails or finds no flag. The null image then clears the
    // picture, so the previous country's flag does not stay beside the new name.
    std::optional<std::string> iso;
    withStore([&](DataBase& store) { iso = store.getSelectedServersFlag(country.toStdString()); });
    SettingServerFlag->setImage(iso ? FlagCache::shared().pictureOfIso(QString::fromStdString(*iso))
                                    : QImage());
}

void MainController::SettingSetProtocol(QComboBox* sender) {
    SettingProtocolLbl->setText(sender->currentText());
}

void MainController::SettingSetPurpose(QComboBox* sender) {
    SettingPurposeLbl->setText(sender->currentText());
}
