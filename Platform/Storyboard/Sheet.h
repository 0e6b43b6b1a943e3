#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

// A warning with a message and buttons that runs as a sheet: window-modal
// over `window`, titled with the application's name, returning at once. The
// completion gets the pressed button's return code: 1000 for the first button,
// 1001 for the second, and so on; closing the sheet otherwise counts as the
// last button.
class Sheet {
public:
    static constexpr long kFirstButtonReturn = 1000;
    static constexpr long kSecondButtonReturn = 1001;

    static QMessageBox* begin(QWidget* window, const QString& message, const QStringList& buttons,
                              std::function<void(long returnCode)> completion);
};
