// The server panel's order button, search and latency pass: a switch to the
// round-trip order measures the servers listed at that moment.
#include "App/Screens/MainController.h"
#include "Platform/Log/Log.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const char* const kTag = "tag";

} // namespace

void MainController::setUpOrderAndSearch() {
    BtnDoSort->setIcon(QIcon(QStringLiteral(":/images/alpha-n.svg")));
    connect(BtnDoSort, &QPushButton::clicked, this, [this] { DoSortServers(BtnDoSort); });
    connect(BtnCancelPing, &QPushButton::clicked, this,
            [this] { DoCancelPingProcess(BtnCancelPing); });
    connect(TxtServerSearch, &QLineEdit::textChanged, this,
            [this] { searchFieldDidStartSearching(TxtServerSearch); });
}

void MainController::DoSortServers(QAbstractButton* sender) {
    // The tag flips between 0, store order, and 1, round-trip order. An unset property reads as 0,
    // so the first press gives (0 + 1) % 2 = 1 and starts a pass; the next gives (1 + 1) % 2 = 0.
    const int tag = (sender->property(kTag).toInt() + 1) % 2;
    sender->setProperty(kTag, tag);
    if (tag == 0) {
        // A press that reaches the button during a pass (from the keyboard) ends it.
        stopPass();
        withStore([this](DataBase& store) { AllServers = store.getAllServers(); });
        showServerSections();
        sender->setIcon(QIcon(QStringLiteral(":/images/alpha-n.svg")));
        return;
    }
    stopPass();
    ServerIndex = -1;
    PingProgressBar->setValue(0);
    PingProgressIndecator->setText(QStringLiteral("0%"));
    PingView->setHidden(false);
    sender->setIcon(QIcon(QStringLiteral(":/images/ping-n.svg")));
    // The empty call only tests that the store can be used, because *DB is dereferenced below. On
    // failure the progress view just shown is hidden again.
    if (!withStore([](DataBase&) {})) {
        PingView->setHidden(true);
        return;
    }
    // The pass walks its own copy: the table may change under it.
    LatencyPass::Listener& listener = *this;
    // Held in pass_ before it starts, so that stopPass() and passEnded() can find it.
    pass_ = std::make_unique<LatencyPass>(*DB, AllServers, listener);
    pass_->start();
}

void MainController::passMovedTo(int index) {
    if (index == 127) {
        Log::line("DO the debugging");
    }
}

void MainController::passProgressed(float percent) {
    // The fraction is cut off, not rounded: 66.7 shows as 66 in both bar and text.
    PingProgressBar->setValue(static_cast<int>(percent));
    PingProgressIndecator->setText(QStringLiteral("%1%").arg(static_cast<int>(percent)));
}

void MainController::passEnded() {
    pass_.reset();
    showMeasuredServers();
}

// Servers measured before the cancel are still listed, as the list is read from the store.
void MainController::DoCancelPingProcess(QObject*) {
    stopPass();
    showMeasuredServers();
}

// Does nothing without a running pass, so callers need not check first. The pass is cancelled
// before it is destroyed.
void MainController::stopPass() {
    if (pass_) {
        pass_->cancel();
        pass_.reset();
        PingView->setHidden(true);
    }
}

void MainController::showMeasuredServers() {
    withStore([this](DataBase& store) { AllServers = store.getPingedServers(); });
    // Emptied so that only the measured servers are listed, without the favourite and recent ones.
    FavServers.clear();
    RecentServers.clear();
    Log::line(listedServers(AllServers));
    showServerSections();
    PingView->setHidden(true);
}

void MainController::searchFieldDidStartSearching(QLineEdit* sender) {
    // A pass left running would replace the search result with the measured servers when it ended.
    stopPass();
    const QString text = sender->text();
    Log::notice("searched item is %s", text.toUtf8().constData());
    withStore([this, &text](DataBase& store) {
        AllServers = store.getSearchServersWithSearch(text.toStdString());
    });
    FavServers.clear();
    RecentServers.clear();
    showServerSections();
}
