#pragma once

#include <QLineEdit>

// The secure field and its clear-text mirror hold one text: whichever the
// user types into, the other follows, so the sign-in never sends a password
// the user has already corrected in the shown field.
inline void mirrorPasswordFields(QLineEdit* secure, QLineEdit* shown) {
    QObject::connect(secure, &QLineEdit::textEdited, shown, &QLineEdit::setText);
    QObject::connect(shown, &QLineEdit::textEdited, secure, &QLineEdit::setText);
}
