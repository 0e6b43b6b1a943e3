/*
 * Turns the argument list into LaunchOptions, or ends the process when the arguments ask for
 * printed text or cannot be understood. Requests for help and version are answered before the
 * remaining arguments are judged, so a caller that gets a result back can rely on its entry being
 * empty or one of kEntries.
 */
#include "App/Source/LaunchOptions.h"

#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kEntries = {QStringLiteral("classic"), QStringLiteral("all-in-one")};

// Never returns, so the code after each call can take the input as valid.
[[noreturn]] void usageError(const QString& message) {
    std::fprintf(stderr, "Kavrin: %s\nTry 'Kavrin --help' for more information.\n",
                 message.toLocal8Bit().constData());
    std::exit(2);
}

} // namespace

LaunchOptions parseLaunchOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kavrin VPN client. Without options it opens the connect window."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        QStringLiteral("Opens <screen> instead: \"classic\" (the sign-in screen and the screens "
                       "after it) or \"all-in-one\"."),
        QStringLiteral("screen"));
    parser.addOption(screen);
    // parse() only reports errors, which leaves their wording and the exit status to usageError.
    // It takes the first argument as the program name and skips it.
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
    }
    // Comes before the check for stray arguments: "--help extra" prints the help and ends with
    // status 0.
    if (parser.isSet(help)) {
        // Qt names the program from the application object, which does not
        // exist yet: without this the usage line reads "<executable_name>".
        const QString text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                       QStringLiteral("Kavrin"));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::exit(0);
    }
    if (parser.isSet(version)) {
        // showVersion() prints the version and ends the process itself.
        parser.showVersion();
    }
    if (!parser.positionalArguments().isEmpty()) {
        usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }
    LaunchOptions options;
    if (parser.isSet(screen)) {
        options.entry = parser.value(screen);
        // An empty value given explicitly is refused too, so an empty entry can only mean that the
        // option was absent.
        if (!kEntries.contains(options.entry)) {
            usageError(QStringLiteral("unknown screen '%1' (choose %2)")
                           .arg(options.entry, kEntries.join(QStringLiteral(" or "))));
        }
    }
    return options;
}
