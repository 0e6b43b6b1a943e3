/*
 * Gives screens their store, alerts, two-button sheets and saved values. viewDidLoad sets the
 * shared pointers and tries to open the store; until it has run, WebServices() and glo() return
 * null. Store work goes through withStore, and a server-list reply through storeServerList, which
 * puts the new model in place before it reports errors and calls the screen back. Sheets and
 * ShowAlertMessage take their window from the view, so they need the view to exist.
 */
#include "App/Screens/Base/AppEngine.h"

#include "App/Screens/Base/AppDataBase.h"
#include "App/Screens/Base/ApplicationExit.h"
#include "App/Screens/Base/SavedValues.h"
#include "App/Screens/Base/UrlCheck.h"
#include "App/Screens/StoreAlertText.h"
#include "App/Screens/StoreCall.h"
#include "Platform/Log/Log.h"
#include "Platform/Storyboard/ModalAlert.h"
#include "Platform/Storyboard/Sheet.h"
#include "ServiceAddresses.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QUrl>

namespace {

const QString kRedirectMessage = QStringLiteral("You will be redirected to website.");

void openSupportPage() {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(kSupportURL)));
}

} // namespace

AppEngine::AppEngine(QObject* parent) : StoryboardViewController(parent) {}

AppEngine::~AppEngine() = default;

void AppEngine::viewDidLoad() {
    StoryboardViewController::viewDidLoad();
    webServices_ = &RestService::sharedService();
    glo_ = &Global::sharedInstance();
    // A failure is told but does not stop the load: the screen comes up with db_ null.
    try {
        db_ = openAppDataBase(storeAlert());
    } catch (const StoreError& error) {
        tellStoreUnusable(error);
    }
}

void AppEngine::tellStoreUnusable(const StoreError& error) {
    Log::notice("Cannot open the server store: %s", error.what());
    ShowAlertMessage(storeAlertText(error));
}

void AppEngine::ShowAlertMessage(const QString& text) {
    runModalAlert(view()->window(), {text});
}

bool AppEngine::validateUrl(const QString& text) {
    return isAcceptableAlternateUrl(text);
}

// The FAQ lives on the support page.
void AppEngine::GoFAQ(QObject* sender) {
    GoSupport(sender);
}

void AppEngine::GoSupport(QObject*) {
    runConfirmationSheet(kRedirectMessage, {QStringLiteral("OK"), QStringLiteral("Cancel")},
                         openSupportPage);
}

// A tunnel stays up under the helper: this exit does not disconnect.
void AppEngine::DoExit(QObject*) {
    runConfirmationSheet(QStringLiteral("Do you want to exit the app."),
                         {QStringLiteral("Exit"), QStringLiteral("Cancel")},
                         [] { endApplication(0); });
}

QColor AppEngine::GetPlaceHolderColoer() {
    return QColor::fromRgbF(1.0F, 0.82F, 0.84F, 1.0F);
}

void AppEngine::applyPlaceholderColour(QLineEdit* field) {
    QPalette palette = field->palette();
    QColor colour = GetPlaceHolderColoer();
    // The pale pink reads on a dark field only; on a light one the same hue, darker.
    if (palette.color(QPalette::Base).lightnessF() > 0.5) {
        // A factor of 250 divides the HSV value by 2.5 and keeps hue and saturation: red goes from
        // 1.0 to 0.4 and green from 0.82 to about 0.33.
        colour = colour.darker(250);
    }
    palette.setColor(QPalette::PlaceholderText, colour);
    field->setPalette(palette);
}

void AppEngine::SaveValueswithKey(const QString& key, const std::optional<QString>& value) {
    SavedValues::save(key, value);
}

std::optional<QString> AppEngine::GetSavedValueWithKey(const QString& key) {
    return SavedValues::load(key);
}

void AppEngine::GetSavedValueWithKey(const QString& key,
                                     std::function<void(std::optional<QString>)> completion) {
    // The answer can arrive after the screen is destroyed. The guarded pointer is null by then and
    // the answer is dropped, so a completion that uses the screen does not run on a dead one.
    QPointer<AppEngine> self(this);
    SavedValues::load(key,
                      [self, completion = std::move(completion)](std::optional<QString> value) {
                          if (self) {
                              completion(std::move(value));
                          }
                      });
}

void AppEngine::runConfirmationSheet(const QString& message, const QStringList& buttons,
                                     std::function<void()> onFirstButton) {
    Sheet::begin(view()->window(), message, buttons,
                 [onFirstButton = std::move(onFirstButton)](long returnCode) {
                     Log::notice("Sheet %ld", returnCode);
                     // Any other code only reaches the log, so the button that carries the action
                     // must come first in `buttons`.
                     if (returnCode == Sheet::kFirstButtonReturn) {
                         onFirstButton();
                     }
                 });
}

DataBase& AppEngine::store() {
    if (db_ == nullptr) {
        // When opening throws, db_ has not been assigned yet and stays null, so the next call
        // tries again.
        db_ = openAppDataBase(storeAlert());
    }
    return *db_;
}

void AppEngine::storeServerList(const QString& reply,
                                std::function<void(ServerListRefresh&)> then) {
    // The refresh is given the store's path, not the screen's store object. Because the path is
    // asked for through withStore, a store that fails here ends the method, and `then` is not
    // called.
    std::string path;
    if (!withStore([&path](DataBase& store) { path = store.path(); })) {
        return;
    }
    ServerListRefresh::start(
        reply, path, this, [this, then = std::move(then)](ServerListRefresh& refresh) {
            // Holding the old model here keeps setServerModel from dropping its last reference; it
            // is handed to release only after the new model is in place.
            std::shared_ptr<QTServer> previous = glo()->ServerModel();
            glo()->setServerModel(refresh.model);
            ServerListRefresh::release(std::move(previous));
            if (refresh.storeFailure) {
                // The refresh brings its store failure back as a value. Throwing it again inside
                // withStore sends it down the same path as a failure of the screen's own store
                // calls.
                withStore([&](DataBase&) { throw StoreError(*refresh.storeFailure); });
            } else if (refresh.unreadable) {
                Log::notice("Server list not stored: %s", refresh.parseError.c_str());
                ShowAlertMessage(QString::fromLatin1(ServerListRefresh::kUnreadableAlert));
            }
            // Reached after a failure too, so a screen that must know the outcome has to look at
            // storeFailure and unreadable itself.
            then(refresh);
        });
}

bool AppEngine::withStore(const std::function<void(DataBase&)>& call) {
    // The leading :: picks the free function; without it the name would find this member.
    return ::withStore(db_, storeAlert(), call);
}

// Over the window that shows the screen, or over none once the view is gone:
// the store may raise its alert after the view has closed.
StoreAlert AppEngine::storeAlert() {
    return [view = QPointer<QWidget>(view())](const QString& text) {
        runModalAlert(view ? view->window() : nullptr, {text});
    };
}
