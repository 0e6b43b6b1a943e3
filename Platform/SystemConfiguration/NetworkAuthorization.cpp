/*
 * Grants the authorization when the effective user is root, and denies it otherwise.
 */
#include "Platform/SystemConfiguration/NetworkAuthorization.h"

#include <unistd.h>

int NetworkAuthorization::create(NetworkAuthorization& authorization) {
    authorization.valid_ = geteuid() == 0;
    return authorization.valid_ ? errAuthorizationSuccess : errAuthorizationDenied;
}
