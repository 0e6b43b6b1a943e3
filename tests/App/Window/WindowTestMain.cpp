// main() of the application's widget test programs, with the application's
// shared objects.
#include "App/Source/AppSharedObjects.h"
#include "tests/support/widgets/WidgetTestMain.h"

int main(int argc, char** argv) {
    return runWidgetTests<AppSharedObjects>(argc, argv);
}
