/*
 * Keeps one status per thread, so threads never overwrite each other's.
 */
#include "Platform/SystemConfiguration/SCError.h"

namespace {
thread_local int lastError = kSCStatusOK;
}

int SCError() {
    return lastError;
}

void setSCError(int status) {
    lastError = status;
}
