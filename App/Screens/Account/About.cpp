#include "App/Screens/Account/About.h"

QWidget* About::loadView() {
    auto* view = new QWidget();
    setupUi(view);
    return view;
}
