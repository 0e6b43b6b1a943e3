#pragma once

#include <QString>

class QWidget;

// An application-modal warning with one "OK" button.
class Alert {
public:
    Alert(QString messageText, QString informativeText);

    const QString& messageText() const { return messageText_; }
    const QString& informativeText() const { return informativeText_; }

    // Shows the alert over `window` (the window it belongs to) and returns when
    // the user has dismissed it.
    void runModal(QWidget* window = nullptr) const;

private:
    QString messageText_;
    QString informativeText_;
};
