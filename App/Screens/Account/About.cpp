/*
 * Loads its form and wires the three buttons to inherited actions, handing each action the button
 * that was clicked as its sender.
 */
#include "App/Screens/Account/About.h"

#include <QPushButton>

QWidget* About::loadView() {
    return viewFromForm<Ui_About>(*this);
}

void About::viewDidLoad() {
    AppEngine::viewDidLoad();
    connect(BtnAboutFaq, &QPushButton::clicked, this, [this] { GoFAQ(BtnAboutFaq); });
    connect(BtnAboutSupport, &QPushButton::clicked, this, [this] { GoSupport(BtnAboutSupport); });
    connect(BtnAboutQuit, &QPushButton::clicked, this, [this] { DoExit(BtnAboutQuit); });
}
