#pragma once

#include "Helper/VPNConnectionManager/VPNConnectionManager.h"

// The roads the helper runs with.
VPNRoads makeProductionRoads();
