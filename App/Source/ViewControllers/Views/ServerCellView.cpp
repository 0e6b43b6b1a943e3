/*
 * Lays out a flag and a name side by side and fills both from a ServerInfo. setup() is separate
 * from the constructor, and the flag has square corners until it is called.
 */
#include "App/Source/ViewControllers/Views/ServerCellView.h"

#include "App/Source/Utils/CountryFlag.h"
#include "App/Source/Utils/ServiceText.h"
#include "App/Source/ViewControllers/Views/ImageView.h"

#include <QHBoxLayout>

namespace {

constexpr int kFlagSize = 24;

} // namespace

ServerCellView::ServerCellView(QWidget* parent)
    : QWidget(parent), icon(new ImageView(this)), label(new QLabel(this)) {
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(kFlagSize, kFlagSize);
    label->setObjectName(QStringLiteral("label"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(icon);
    // The stretch factor gives the label all the width the fixed-size flag leaves.
    layout->addWidget(label, 1);
}

void ServerCellView::setup() {
    // Half the side length, 12 of 24, turns the square into a circle.
    icon->setCornerRadius(kFlagSize / 2.0);
}

void ServerCellView::setInfo(const ServerInfo& info) {
    info_ = info;
    ServiceText::show(label, info.name());
    CountryFlag::load(info.country(), icon);
}
