/*
 * Shows the account holder's name and offers three ways out of the screen's concerns. The
 * affiliate and billing pages open in the desktop's browser, each after a confirmation sheet.
 * Sign-out starts a second instance with this one's arguments and most of its environment, then
 * ends this one.
 */
#include "App/Screens/Account/Profile.h"

#include "App/Screens/Base/ApplicationExit.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"
#include "Platform/Log/Log.h"
#include "Platform/Process/ProgramRun.h"
#include "ServiceAddresses.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcessEnvironment>
#include <QUrl>

namespace {

void openPage(const char* address) {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(address)));
}

} // namespace

QWidget* Profile::loadView() {
    return viewFromForm<Ui_Profile>(*this);
}

void Profile::viewDidLoad() {
    AppEngine::viewDidLoad();
    const auto login = glo()->LoginModel();
    // Without a login model, or with one that has no name, the label is left empty.
    const std::optional<std::string> name = login ? login->name() : std::nullopt;
    UpgradeUserName->setText(
        ServiceText::bounded(QString::fromStdString(name.value_or(std::string()))));
    connect(BtnAffiliate, &QPushButton::clicked, this, [this] { DoAffiliate(BtnAffiliate); });
    connect(BtnUpgrade, &QPushButton::clicked, this, [this] { DoUpgrade(BtnUpgrade); });
    connect(BtnSignout, &QPushButton::clicked, this, [this] { DoSignout(BtnSignout); });
}

void Profile::DoAffiliate(QObject*) {
    runConfirmationSheet(QStringLiteral("App will redirect you to website."),
                         {QStringLiteral("OK"), QStringLiteral("Cancel")},
                         [] { openPage(kAffiliateURL); });
}

void Profile::DoUpgrade(QObject*) {
    runConfirmationSheet(QStringLiteral("Do you really want to exit."),
                         {QStringLiteral("OK"), QStringLiteral("Cancel")},
                         [] { openPage(kBillingURL); });
}

// The new instance opens the entry this one was started with; whether it
// could be started changes nothing.
void Profile::DoSignout(QObject*) {
    std::vector<std::string> arguments;
    const QStringList started = QCoreApplication::arguments();
    // Starts at 1 because the first entry is the program itself, which ChildImage gets as a path
    // of its own.
    for (qsizetype i = 1; i < started.size(); ++i) {
        arguments.push_back(started.at(i).toStdString());
    }
    // The new instance gets this one's environment (its display and session bus).
    std::vector<std::string> environment;
    for (const QString& entry : QProcessEnvironment::systemEnvironment().toStringList()) {
        // The equals sign belongs to the test: "LANG=C" is left out while "LANGUAGE=en" is passed
        // on.
        if (!entry.startsWith(QStringLiteral("PATH=")) &&
            !entry.startsWith(QStringLiteral("LANG="))) {
            environment.push_back(entry.toStdString());
        }
    }
    const ChildImage image(QCoreApplication::applicationFilePath().toStdString(), arguments, "",
                           environment);
    std::string error;
    // A negative result is the failure, with its reason in `error`; it is logged only, as this
    // instance ends either way.
    if (startDetached(image, error) < 0) {
        Log::notice("Could not start Kavrin again: %s", error.c_str());
    }
    endApplication(0);
}
