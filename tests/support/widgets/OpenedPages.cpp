/*
 * Registers itself for http and https addresses and collects them in order. Qt calls the handler
 * by name, so open() must remain a slot with that name.
 */
#include "tests/support/widgets/OpenedPages.h"

#include <QDesktopServices>

OpenedPages::OpenedPages() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

OpenedPages::~OpenedPages() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void OpenedPages::open(const QUrl& url) {
    pages << url;
}
