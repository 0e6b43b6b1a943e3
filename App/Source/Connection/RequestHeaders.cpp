/*
 * Builds the values of two HTTP request headers from what the application and the system report at
 * the time of the call. The user agent joins name, version and kernel number and is then reduced
 * to printable ASCII, while the language list turns the order of the system's UI languages into
 * falling weights.
 */
#include "App/Source/Connection/RequestHeaders.h"

#include "ChannelSettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

namespace {

constexpr int kMostLanguages = 6;

QString kernelMajorMinor() {
    // The match is the leading pair of numbers, so "6.8.0-45-generic" gives "6.8"; a kernel
    // version of another form is returned whole.
    static const QRegularExpression majorMinor(QStringLiteral("^\\d+\\.\\d+"));
    const QString kernel = QSysInfo::kernelVersion();
    const QRegularExpressionMatch match = majorMinor.match(kernel);
    return match.hasMatch() ? match.captured() : kernel;
}

// Drops accents by decomposition and whatever still is not ASCII.
QByteArray asciiOnly(const QString& text) {
    QByteArray ascii;
    // Form KD splits "é" into "e" and a combining accent, and the range test keeps the "e" alone.
    // Control characters, line breaks among them, are dropped too.
    for (const QChar character : text.normalized(QString::NormalizationForm_KD)) {
        if (character.unicode() >= 0x20 && character.unicode() < 0x7f) {
            ascii.append(static_cast<char>(character.unicode()));
        }
    }
    return ascii;
}

} // namespace

QByteArray userAgent() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        name = QString::fromUtf8(kAppIdentifier);
    }
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) {
        version = QStringLiteral(KAVRIN_APP_VERSION);
    }
    return asciiOnly(QStringLiteral("%1/%2 (Linux %3)").arg(name, version, kernelMajorMinor()));
}

QByteArray acceptLanguage() {
    QStringList languages = QLocale::system().uiLanguages();
    // The C and POSIX locales name no language.
    languages.removeIf([](const QString& tag) {
        return tag == QLatin1String("C") || tag == QLatin1String("POSIX");
    });
    if (languages.isEmpty()) {
        languages.append(QStringLiteral("en"));
    }
    QStringList entries;
    for (qsizetype i = 0; i < languages.size() && i < kMostLanguages; ++i) {
        // Positions 0 to 5 get the weights 1, 0.9, 0.8, 0.7, 0.6 and 0.5; the bound on i keeps the
        // weight above zero.
        const double quality = 1.0 - 0.1 * static_cast<double>(i);
        entries.append(
            QString::asprintf("%s;q=%0.1g", languages.at(i).toUtf8().constData(), quality));
    }
    return entries.join(QStringLiteral(", ")).toUtf8();
}
