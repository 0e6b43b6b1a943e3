#pragma once

#include "App/Data/DataBase.h"
#include "App/Data/Global.h"
#include "App/Data/ServerListRefresh.h"
#include "App/Screens/Base/AppDataBase.h"
#include "App/Source/Connection/RestService.h"
#include "Platform/Storyboard/StoryboardViewController.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

// The base of every classic screen: its load step hands the screen the shared
// web service client, the shared signed-in state and a server store of its
// own; it carries the alert, the confirmation sheets, the URL check, the
// placeholder colour and the saved values that the screens share.
class AppEngine : public StoryboardViewController {
    Q_OBJECT
public:
    explicit AppEngine(QObject* parent = nullptr);
    ~AppEngine() override;

    RestService* WebServices() const { return webServices_; }
    Global* glo() const { return glo_; }
    // Null when the store could not be opened at load; see store().
    DataBase* DB() const { return db_.get(); }

    // An application-modal warning with one "OK" over the screen's window;
    // returns when the user has closed it.
    void ShowAlertMessage(const QString& text);
    static bool validateUrl(const QString& text);

    void GoFAQ(QObject* sender);
    void GoSupport(QObject* sender);
    virtual void DoExit(QObject* sender);

    static QColor GetPlaceHolderColoer();
    // Re-sets the field's placeholder text in the placeholder colour.
    static void applyPlaceholderColour(QLineEdit* field);

    void SaveValueswithKey(const QString& key, const std::optional<QString>& value);
    // For "Password", what this run last saved or read: the credential store
    // is read with the form below.
    std::optional<QString> GetSavedValueWithKey(const QString& key);
    // Answers later, while the screen is there; "Password" once the credential
    // store has answered, so the screen never waits for it.
    void GetSavedValueWithKey(const QString& key,
                              std::function<void(std::optional<QString>)> completion);

protected:
    // Screens that override it run this first.
    void viewDidLoad() override;

    // A sheet over the screen's window with its buttons in order; the
    // completion logs "Sheet %ld" and runs `onFirstButton` only for 1000.
    void runConfirmationSheet(const QString& message, const QStringList& buttons,
                              std::function<void()> onFirstButton);

    // The screen's store, opened again when the load step could not open it;
    // throws StoreError when it still cannot be opened.
    DataBase& store();
    // Logs and alerts that the store cannot be used.
    void tellStoreUnusable(const StoreError& error);
    // The shared store call on the screen's store and alert.
    bool withStore(const std::function<void(DataBase&)>& call);
    // Stores a server-list reply away from the main thread and makes its model
    // glo's ServerModel; a store failure and a reply that cannot be read are
    // alerted. `then` runs afterwards, on the main thread, while the screen exists.
    void storeServerList(const QString& reply, std::function<void(ServerListRefresh&)> then);

private:
    StoreAlert storeAlert();

    RestService* webServices_ = nullptr;
    Global* glo_ = nullptr;
    std::unique_ptr<DataBase> db_;
};
