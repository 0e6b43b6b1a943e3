#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

// Watches for modal message boxes while a test runs: records what each one
// says, runs an optional check while it is up, and dismisses it with its
// default button as a user would, so that no alert can block a test.
class AlertCatcher : public QObject {
public:
    struct Caught {
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::WindowModality modality = Qt::NonModal;
        const QWidget* window = nullptr; // the window the alert is parented to
        QStringList buttons;
    };

    AlertCatcher();

    // A check to run while each following alert is up.
    void setWhileShown(std::function<void(QMessageBox*)> whileShown);
    const std::vector<Caught>& caught() const { return caught_; }

private:
    void poll();

    std::function<void(QMessageBox*)> whileShown_;
    std::vector<Caught> caught_;
    QTimer timer_;
};
