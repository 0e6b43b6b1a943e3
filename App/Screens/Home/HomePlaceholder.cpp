/*
 * Builds the placeholder's view from its form, fills in the sign-in line and ties its buttons to
 * segues.
 */
#include "App/Screens/Home/HomePlaceholder.h"

#include <QPushButton>

QWidget* HomePlaceholder::loadView() {
    return viewFromForm<Ui_HomePlaceholder>(*this);
}

void HomePlaceholder::viewDidLoad() {
    AppEngine::viewDidLoad();
    // Read once as the view loads; nothing here updates the label if the user changes later.
    const std::optional<std::string> user = glo()->UserName();
    HomeSignedInLbl->setText(
        user ? QStringLiteral("Signed in as %1").arg(QString::fromStdString(*user))
             : QStringLiteral("Not signed in"));
    connect(BtnHomeProfile, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("ProfileSague"), BtnHomeProfile); });
    connect(BtnHomeAbout, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("AboutSague"), BtnHomeAbout); });
    // Goes straight to the exit screen, with no confirmation sheet as in Home::DoExit.
    connect(BtnHomeExit, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("ExitSague"), BtnHomeExit); });
}
