#pragma once

#include "App/Data/DataBase.h"
#include "App/Data/QTLogin.h"
#include "App/Data/QTServer.h"
#include "App/Data/ServerRow.h"
#include "App/Screens/AlternateUrlTableModel.h"
#include "App/Screens/AlternateUrls.h"
#include "App/Screens/LatencyPass.h"
#include "App/Screens/SectionedServerTableModel.h"
#include "Platform/Storyboard/StoryboardViewController.h"
#include "Shared/Protocol/Xpc.pb.h"
#include "ui_MainController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;

// The all-in-one main screen: one view with a panel for each function of the
// classic screens (sign-in, sign-up, home, servers, latency pass, settings,
// about, account), one shown at a time. It keeps its own store object, reply
// models and lists and saves nothing of its own between runs.
class MainController : public StoryboardViewController,
                       public Ui_MainController,
                       private LatencyPass::Listener {
    Q_OBJECT
public:
    explicit MainController(QObject* parent = nullptr);
    ~MainController() override;

    // Panels and navigation.
    void ShowAlertMessage(const QString& text);
    void ExitAllScreens();
    void EnableButtons();
    void ChangeBtnColors();
    void DoBtnGreen();
    void GoHome(QObject* sender);
    void GoInfo(QObject* sender);
    void GoAccounts(QObject* sender);
    void GoSettings(QObject* sender);
    void GoFAQs(QObject* sender);
    void GoSupport(QObject* sender);
    [[noreturn]] void ExitApp(QObject* sender);
    void DoUpgrade(QObject*) {}
    void DoSignout(QObject*) {}

    // Sign-in and sign-up panels.
    void DoLogin(QObject* sender);
    void DoLoginShowPassword(QAbstractButton* sender);
    void LoginDoSignup(QObject* sender);
    void DoLoginForgotPassword(QObject*) {}
    void Logout(QObject* sender);
    void GoLogin(QObject* sender);
    void DoSignup(QObject* sender);

    // Home panel's pickers and the settings panel.
    void HomeDoChangePurpose(QObject* sender);
    void HomeDoChangeProtocol(QObject* sender);
    void HomeGetServer(QObject* sender);
    void SettingSetCountry(QComboBox* sender);
    void SettingSetProtocol(QComboBox* sender);
    void SettingSetPurpose(QComboBox* sender);
    // The alternate URL table: an add checks the entry with the shared URL
    // check; a row's remove button removes the row's URL.
    void DoAddNewURL(QObject* sender);
    void SettingRemoveURL(const QModelIndex& row);

    // Connection control.
    void updateStatus();
    void MakeConnection(QAbstractButton* sender);

    // The server list: fetched into the store, then the lists re-read.
    void DoRefreshServers(QObject* sender);
    // The server of `sid` becomes the chosen one and the home panel shows it.
    // Taken by value: the lists it re-reads may hold the caller's `sid`.
    void chooseServer(std::string sid);
    // The server table's row choice (a header row or none does nothing) and
    // the favourite mark of a row's "Fav" cell.
    void CellSelected(QObject* sender);
    void makeFavWithID(long sid);
    // The "Fav" column's header: a press is only logged.
    void DoFav(QObject* sender);
    // Store order, or round-trip order with a latency pass over the servers
    // listed now; a new pass, a refresh or a search stops a running one.
    void DoSortServers(QAbstractButton* sender);
    void DoCancelPingProcess(QObject* sender);
    void searchFieldDidStartSearching(QLineEdit* sender);

    bool connected() const { return connected_; }
    void setConnected(bool connected) { connected_ = connected; }

    QList<QPointer<QWidget>> Screen;
    std::optional<QTLogin> LoginModel;
    std::shared_ptr<QTServer> ServersModel;
    QList<QPointer<QWidget>> WhiteButtons;
    QList<QPointer<QWidget>> GreenButtons;
    std::unique_ptr<DataBase> DB;
    std::int32_t ServerIndex = -1;
    std::vector<ServerRow> RecentServers;
    std::vector<ServerRow> FavServers;
    std::vector<ServerRow> AllServers;
    std::optional<ServerRow> SelectedServer;
    QStringList URLs;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void connectActions();
    static void showInRowsOfFixedHeight(QTableView* table, QAbstractItemModel& model);
    void setUpUrlList();
    void setUpServerList();
    void showServerSections();
    void setUpOrderAndSearch();
    void stopPass();
    void showMeasuredServers();
    void passMovedTo(int index) override;
    void passProgressed(float percent) override;
    void passEnded() override;
    void readUrls(DataBase& store);
    void reloadUrlList();
    AlternateUrlStoreCall urlStoreCall();
    void showPanel(QWidget* panel);
    void colourTitles(const QList<QPointer<QWidget>>& buttons, const QColor& colour);
    void signInReply(const QString& text);
    void signUpReply(const QString& text);
    void storeServerList(const QString& text);
    void reloadSections();
    void fillCountryPicker();
    // The shared store call on the screen's store and alert.
    bool withStore(const std::function<void(DataBase&)>& call);
    // Sends one request through the shared XPC client while `pressed` is
    // hidden; `reply` sees a reply that decodes, and in every case the screen
    // then leaves its busy state (also when no reply will come).
    void sendHelperRequest(QAbstractButton* pressed, const kavrin::XPCRequest& request,
                           const char* endLine,
                           std::function<void(const kavrin::XPCResponse&)> reply);
    void finishHelperRequest(QAbstractButton* pressed);
    std::optional<kavrin::Server> serverToConnect();

    bool connected_ = false;
    AlternateUrlTableModel urlTable_;
    std::unique_ptr<LatencyPass> pass_;
    SectionedServerTableModel serverTable_{FavServers, RecentServers, AllServers};
};
