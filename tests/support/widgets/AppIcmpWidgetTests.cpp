// The application's widget test programs that ping: among the ICMP test hosts,
// with the application's shared objects.
#include "App/Source/AppSharedObjects.h"
#include "tests/support/icmp/IcmpTestHosts.h"
#include "tests/support/widgets/WidgetTestProgram.h"

WidgetTestProgram widgetTestProgram() {
    return {.runElsewhere = IcmpTestHosts::runInsideTestHosts, .makeSharedObjects = [] {
                return std::shared_ptr<void>(new AppSharedObjects);
            }};
}
