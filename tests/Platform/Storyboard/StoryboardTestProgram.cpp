// The storyboard tests' widget test program: with the notification centre
// that segues and windows post through.
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Notification/NotificationCenter.h"
#include "tests/support/widgets/WidgetTestProgram.h"

WidgetTestProgram widgetTestProgram() {
    return {.makeSharedObjects = [] {
        return std::shared_ptr<void>(new SharedInstance<NotificationCenter>);
    }};
}
