#pragma once

#include "Platform/Storyboard/ModalAlert.h"

// Why the helper chain ended before the connect view could be used.
enum class HelperChainFailure {
    HelperNotInstalled, // installing or upgrading the helper failed
    HelperUnreachable,  // the helper gave no usable answer
    PathesRefused,      // the helper refused the paths of openvpn and pppd
};

// What the user is told: what failed, why when that is known (`reason`), and
// that quitting and reopening retries.
AlertText alertForHelperChainFailure(HelperChainFailure failure, const QString& reason = {});
