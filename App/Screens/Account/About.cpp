#include "App/Screens/Account/About.h"

QWidget* About::loadView() {
    return viewFromForm<Ui_About>(*this);
}
