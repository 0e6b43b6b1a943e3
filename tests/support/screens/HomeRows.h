#pragma once

#include "App/Resources/AppImages.h"
#include "App/Screens/Home/Home.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// What the home screen shows after a reply, checked the same way wherever a
// test brings it there.
namespace HomeRows {

inline QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

inline bool showsImage(const QAbstractButton* button, const char* name) {
    const QSize size(48, 48);
    return button->icon().pixmap(size).toImage() ==
           AppImages::named(QString::fromLatin1(name)).pixmap(size).toImage();
}

// The row "Connect, Ok" (also that of "Disconnect, Fail"): the tunnel's country
// in green, and only the connect button and the exit that disconnects first
// may be pressed.
inline void expectConnected(Home& screen, const QString& country) {
    EXPECT_TRUE(screen.isConnected());
    EXPECT_TRUE(showsImage(screen.BtnConnect, "after-connect"));
    EXPECT_EQ(screen.HomeConTitleLbl->text(), QStringLiteral("Click 1 to Disconnect"));
    EXPECT_EQ(screen.HomeConIPLbl->text(), country);
    EXPECT_EQ(textColour(screen.HomeConIPLbl), QColor(0, 255, 0));
    EXPECT_TRUE(screen.BtnConnect->isEnabled());
    EXPECT_FALSE(screen.BtnConnect->isHidden());
    EXPECT_TRUE(screen.ConnectionAnimation->isHidden());
    for (QWidget* control : {static_cast<QWidget*>(screen.BtnHomeProtocol),
                             static_cast<QWidget*>(screen.BtnHomePurpose),
                             static_cast<QWidget*>(screen.BtnHomeServers),
                             static_cast<QWidget*>(screen.BtnHomeSettings),
                             static_cast<QWidget*>(screen.BtnHomeExit)}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_TRUE(screen.BtnHomeDisconnectExit->isEnabled());
}

} // namespace HomeRows
