#pragma once

#include <QString>

// An application-modal warning with one "OK" button.
class Alert {
public:
    Alert(QString messageText, QString informativeText);

    const QString& messageText() const { return messageText_; }
    const QString& informativeText() const { return informativeText_; }

    // Shows the alert and returns when the user has dismissed it.
    void runModal() const;

private:
    QString messageText_;
    QString informativeText_;
};
