#pragma once

#include "VPNConnectionManager.h"

// The roads the helper runs with.
VPNRoads makeProductionRoads();
