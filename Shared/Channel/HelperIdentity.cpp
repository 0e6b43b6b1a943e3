/*
 * Hands out two constants from ChannelSettings.h through plain functions.
 */
#include "Shared/Channel/HelperIdentity.h"

#include "ChannelSettings.h"

const char* helperLabel() {
    return kXPCServiceIdentifier;
}

const char* signingCertificateCommonName() {
    return kSigningCertificateCN;
}
