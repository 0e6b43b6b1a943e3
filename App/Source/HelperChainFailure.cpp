/*
 * Turns a failure value into the alert's title and text, each ending with the same advice to
 * reopen the application. The caller's reason appears only in the text for a helper that was not
 * installed.
 */
#include "App/Source/HelperChainFailure.h"

namespace {

const QString kRetry = QStringLiteral("Quit and reopen Kavrin to try again.");

} // namespace

AlertText alertForHelperChainFailure(HelperChainFailure failure, const QString& reason) {
    // The space is added here, so an empty reason leaves no double space before the retry
    // sentence.
    const QString why = reason.isEmpty() ? QString() : reason + QLatin1Char(' ');
    switch (failure) {
    case HelperChainFailure::HelperNotInstalled:
        return AlertText{QStringLiteral("Unable to install the Kavrin helper."),
                         QStringLiteral("Kavrin needs its helper, installed with administrator "
                                        "rights, to bring VPN connections up. ") +
                             why + kRetry};
    case HelperChainFailure::HelperUnreachable:
        return AlertText{
            QStringLiteral("Unable to reach the Kavrin helper."),
            QStringLiteral("The helper that brings VPN connections up did not answer. ") + kRetry};
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enumeration. Without a default label, compilers can warn when a new
    // failure has no case.
    case HelperChainFailure::PathesRefused:
        break;
    }
    return AlertText{QStringLiteral("The Kavrin helper refused the VPN programs."),
                     QStringLiteral("The helper did not accept the openvpn and pppd programs that "
                                    "come with Kavrin. ") +
                         kRetry};
}
