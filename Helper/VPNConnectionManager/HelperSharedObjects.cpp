/*
 * Gives both configuration writers the same working folder and builds the manager on roads made
 * from `pins`.
 */
#include "Helper/VPNConnectionManager/HelperSharedObjects.h"

#include "Helper/Utils/HelperPaths.h"
#include "Helper/VPNConnectionManager/ProductionRoads.h"

HelperSharedObjects::HelperSharedObjects(const ProgramPins& pins)
    : openVPNConfigs_(helperWorkingDirectory()), pppdConfigs_(helperWorkingDirectory()),
      manager_(makeProductionRoads(pins)) {}
