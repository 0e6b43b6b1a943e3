#include "Helper/VPNConnectionManager/HelperSharedObjects.h"

#include "Helper/Utils/HelperPaths.h"
#include "Helper/VPNConnectionManager/ProductionRoads.h"
#include "Shared/Channel/ProductFolders.h"

HelperSharedObjects::HelperSharedObjects(const ProgramPins& pins)
    : qtEvents_(kHelperProgramName), openVPNConfigs_(helperWorkingDirectory()),
      pppdConfigs_(helperWorkingDirectory()), manager_(makeProductionRoads(pins)) {}
