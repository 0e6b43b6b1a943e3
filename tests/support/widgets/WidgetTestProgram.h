#pragma once

#include <memory>
#include <optional>

// What a widget test program adds to the one main() of widget tests
// (WidgetTestMain.cpp). Each program defines widgetTestProgram() once.
struct WidgetTestProgram {
    // Runs the program again elsewhere (in another network namespace) and gives
    // that run's exit status, or nothing when this process runs the tests.
    std::optional<int> (*runElsewhere)(int argc, char** argv) = nullptr;
    // What the tests need alive, made after the application object and
    // destroyed before it, as the program's main() does.
    std::shared_ptr<void> (*makeSharedObjects)() = nullptr;
};

WidgetTestProgram widgetTestProgram();
