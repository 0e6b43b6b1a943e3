/*
 * Builds a storyboard from a small JSON file and drives it through real widgets. The text is
 * parsed into a StoryboardFile, a ControllerRegistry supplies a factory for each controller class
 * it names, and the resulting storyboard shows scenes and performs the segues between them. The
 * recording controllers write their callbacks to an Events log owned by the test, which judges
 * them by the lines and their counts. That log is held by reference, so a test must declare it
 * before the storyboard. Broken files and the loading of a lone controller's view are tested
 * without showing a scene.
 */
#include "Platform/Storyboard/Storyboard.h"
#include "Platform/Storyboard/StoryboardSegue.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

namespace {

// SheetSague and ModalSague join the same two scenes and differ only in kind, so a difference
// between their dialogs comes from the kind alone. Source is the content of Window, which is why
// the tests reach it through the window's content controller.
const char kFile[] = R"({
    "initial": "Window",
    "entries": {"classic": "Window"},
    "scenes": [
        {"id": "Window", "controller": "PlainWindow", "window": true, "content": "Source"},
        {"id": "Source", "controller": "Recording"},
        {"id": "Sheet", "controller": "Recording", "title": "A sheet"},
        {"id": "Shown", "controller": "Recording"}
    ],
    "segues": [
        {"id": "SheetSague", "from": "Source", "to": "Sheet", "kind": "sheet"},
        {"id": "ModalSague", "from": "Source", "to": "Sheet", "kind": "modal"},
        {"id": "ShowSague", "from": "Source", "to": "Shown", "kind": "show"}
    ]
})";

struct Events {
    QStringList lines;
};

class Recording : public StoryboardViewController {
public:
    explicit Recording(Events& events) : events_(events) {}
    // Logs whether the destination's view exists yet, as 0 or 1, so a test can tell that
    // preparation comes before loading.
    void prepareForSegue(const StoryboardSegue& segue, QObject*) override {
        events_.lines << QStringLiteral("prepare %1 loaded=%2")
                             .arg(segue.identifier)
                             .arg(segue.destinationController->isViewLoaded());
    }
    void viewWillDisappear() override {
        events_.lines << QStringLiteral("disappear ") + sceneIdentifier();
    }

protected:
    QWidget* loadView() override { return new QWidget(); }

private:
    Events& events_;
};

std::unique_ptr<Storyboard> makeStoryboard(Events& events) {
    ControllerRegistry registry;
    // The factory runs whenever a scene needs a controller, long after this function has returned,
    // so it captures the caller's log and not a local.
    registry.registerViewController(QStringLiteral("Recording"),
                                    [&events] { return std::make_unique<Recording>(events); });
    registry.registerWindowController(QStringLiteral("PlainWindow"), [] {
        return std::make_unique<StoryboardWindowController>();
    });
    QString error;
    auto file = StoryboardFile::parse(kFile, error);
    EXPECT_TRUE(file) << error.toStdString();
    auto storyboard = Storyboard::make(std::move(*file), std::move(registry), error);
    EXPECT_TRUE(storyboard) << error.toStdString();
    return storyboard;
}

TEST(StoryboardFile, RefusesBrokenFiles) {
    // In order: a root that is no object, an initial scene that does not exist, a scene identifier
    // used twice, a segue to an unknown scene, an unknown segue kind, and an entry naming an
    // unknown scene.
    const char* broken[] = {
        "[]",
        R"({"initial": "Nowhere", "scenes": []})",
        R"({"initial": "A", "scenes": [{"id": "A", "controller": "C"}, {"id": "A", "controller": "C"}]})",
        R"({"initial": "A", "scenes": [{"id": "A", "controller": "C"}],
            "segues": [{"id": "S", "from": "A", "to": "B", "kind": "show"}]})",
        R"({"initial": "A", "scenes": [{"id": "A", "controller": "C"}],
            "segues": [{"id": "S", "from": "A", "to": "A", "kind": "push"}]})",
        R"({"initial": "A", "entries": {"x": "B"}, "scenes": [{"id": "A", "controller": "C"}]})",
    };
    for (const char* text : broken) {
        QString error;
        EXPECT_FALSE(StoryboardFile::parse(text, error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(Storyboard, RefusesAFileNamingAnUnregisteredClass) {
    QString error;
    auto file = StoryboardFile::parse(kFile, error);
    ASSERT_TRUE(file);
    EXPECT_EQ(Storyboard::make(std::move(*file), ControllerRegistry(), error), nullptr);
    // The message must name the missing class, so that whoever edits the file can find it.
    EXPECT_TRUE(error.contains(QStringLiteral("PlainWindow"))) << error.toStdString();
}

TEST(Storyboard, SheetIsWindowModalOverTheSourceAndDismissesOnce) {
    Events events;
    auto storyboard = makeStoryboard(events);
    StoryboardWindowController* window = storyboard->showScene(QStringLiteral("Window"));
    ASSERT_NE(window, nullptr);
    StoryboardViewController* source = window->contentViewController();
    ASSERT_NE(source, nullptr);

    source->performSegue(QStringLiteral("SheetSague"), nullptr);
    auto* dialog = window->window()->findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("A sheet"));
    auto* sheet = dialog->findChild<StoryboardViewController*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->presentingViewController(), source);
    // Comparing the whole log also shows that nothing else was called so far, and loaded=0 that
    // the sheet's view was not made before the source could prepare it.
    EXPECT_EQ(events.lines, QStringList{QStringLiteral("prepare SheetSague loaded=0")});

    QPointer<StoryboardViewController> presented(sheet);
    sheet->dismissController(nullptr);
    // The wait keeps the event loop turning, so the controller may be destroyed later than the
    // dismissal itself; the QPointer turns null when that happens.
    EXPECT_TRUE(QTest::qWaitFor([&presented] { return presented.isNull(); }));
    EXPECT_EQ(events.lines.count(QStringLiteral("disappear Sheet")), 1);

    source->performSegue(QStringLiteral("ModalSague"), nullptr);
    // If the first sheet's dialog were still a child of the window, findChild could return that
    // one, and the modality check below would see WindowModal.
    dialog = window->window()->findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    dialog->reject();
    // Rejecting the dialog goes round dismissController, yet the controller must still hear of it.
    // There is no wait here, so the call has to come from within reject().
    EXPECT_EQ(events.lines.count(QStringLiteral("disappear Sheet")), 2);

    // An identifier the file does not have must do no harm: the window still closes normally
    // afterwards.
    source->performSegue(QStringLiteral("NoSuchSague"), nullptr);
    window->window()->close();
    EXPECT_EQ(events.lines.count(QStringLiteral("disappear Source")), 1);
}

TEST(Storyboard, ShowOpensAWindowOfItsOwn) {
    Events events;
    auto storyboard = makeStoryboard(events);
    StoryboardWindowController* window = storyboard->showScene(QStringLiteral("Window"));
    window->contentViewController()->performSegue(QStringLiteral("ShowSague"), nullptr);
    QWidget* shownWindow = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The storyboard hands back no pointer to the new window, so it is picked out as a visible
        // top-level widget that has children and is not the first window.
        if (top != window->window() && top->isVisible() && top->findChild<QWidget*>()) {
            shownWindow = top;
        }
    }
    ASSERT_NE(shownWindow, nullptr);
    shownWindow->close();
    EXPECT_EQ(events.lines.count(QStringLiteral("disappear Shown")), 1);
}

// Records the parent its view had as it was made.
class ParentRecordingController : public StoryboardViewController {
public:
    QWidget* parentAtLoad = nullptr;
    int loads = 0;

protected:
    QWidget* loadView() override {
        ++loads;
        auto* root = new QWidget(parentForView());
        // Overwritten at each load, so it tells of the latest one; loads tells how many there
        // were.
        parentAtLoad = root->parentWidget();
        return root;
    }
};

TEST(StoryboardViewController, ViewInsideMakesTheViewInItsContainerOnce) {
    QWidget container;
    QWidget other;
    ParentRecordingController controller;
    QWidget* view = controller.viewInside(&container);
    EXPECT_EQ(controller.parentAtLoad, &container);
    EXPECT_EQ(view->parentWidget(), &container);
    // The second container is ignored altogether: the same view comes back and, as checked below,
    // stays in the first container.
    EXPECT_EQ(controller.viewInside(&other), view) << "a made view is not made again";
    EXPECT_EQ(controller.loads, 1);
    EXPECT_EQ(view->parentWidget(), &container);

    // Deleting the view behind the controller's back must make it load a new one on the next
    // request, and not return the dead pointer.
    delete view;
    controller.view();
    EXPECT_EQ(controller.loads, 2);
    EXPECT_EQ(controller.parentAtLoad, nullptr) << "the container is not kept for a later view()";
}

} // namespace
