// main() of the storyboard tests, with the notification centre that segues
// and windows post through.
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Notification/NotificationCenter.h"
#include "tests/support/widgets/WidgetTestMain.h"

namespace {

struct StoryboardSharedObjects {
    SharedInstance<NotificationCenter> notificationCenter;
};

} // namespace

int main(int argc, char** argv) {
    return runWidgetTests<StoryboardSharedObjects>(argc, argv);
}
