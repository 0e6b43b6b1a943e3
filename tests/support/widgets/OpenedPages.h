#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the place of the desktop's browser while it lives: records the pages
// the application asks to open.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    OpenedPages();
    ~OpenedPages() override;

    QList<QUrl> pages;

public slots:
    void open(const QUrl& url);
};
