#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

// The property of a URL row's remove button that carries the row's URL.
inline constexpr const char* kAlternateUrlProperty = "alternateTitle";

// The cell of one alternate URL row ("UrlCell"): a read-only text field with
// the URL and a remove button carrying the URL, which calls `onRemove`.
QWidget* makeAlternateUrlCell(const QString& url,
                              const std::function<void(QAbstractButton*)>& onRemove);
