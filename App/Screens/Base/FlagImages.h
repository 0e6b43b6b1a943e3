#pragma once

#include <QIcon>
#include <QString>

// Flags named by ISO country code ("de", "US"): Debian's iso-flags-svg
// pictures, loaded once per code; a neutral flag for a code it does not have.
class FlagImages {
public:
    static QIcon named(const QString& iso);
    // The folder the flags are read from.
    static QString folder();
};
