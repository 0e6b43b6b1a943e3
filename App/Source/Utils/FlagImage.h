#pragma once

#include <QImage>
#include <QString>

// The flag of an ISO country code; no image for a code that names none.
QImage flagImageForIso(const QString& iso);
