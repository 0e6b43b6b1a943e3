// The application's widget test programs: with its shared objects.
#include "App/Source/AppSharedObjects.h"
#include "tests/support/widgets/WidgetTestProgram.h"

WidgetTestProgram widgetTestProgram() {
    return {.makeSharedObjects = [] {
        return std::shared_ptr<void>(new AppSharedObjects);
    }};
}
