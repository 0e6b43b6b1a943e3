#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"

#include <QLabel>
#include <QWidget>

class ImageView;

// One row of the server menu: the server's flag and name.
class ServerCellView : public QWidget {
    Q_OBJECT
public:
    explicit ServerCellView(QWidget* parent = nullptr);

    ImageView* icon = nullptr;
    QLabel* label = nullptr;

    // Rounds the flag.
    void setup();

    const ServerInfo& info() const { return info_; }
    // Shows the server's name and starts loading its flag; the flag keeps its
    // previous picture until the new one arrives.
    void setInfo(const ServerInfo& info);

private:
    ServerInfo info_;
};
