/*
 * Builds controllers from scene descriptions, links them to this storyboard and puts them on
 * screen. A segue first finds its description by source scene and identifier, makes the
 * destination, lets the source prepare it, and then shows it in a window or a dialog. Controllers
 * with a window of their own are owned by windows_ until that window closes, while a dialog owns
 * the controller it presents. Both ways of closing share hasDisappeared_, so that a controller
 * hears of its disappearance once.
 */
#include "Platform/Storyboard/Storyboard.h"

#include "Platform/Log/Log.h"
#include "Platform/Notification/NotificationCenter.h"
#include "Platform/Storyboard/StoryboardSegue.h"
#include "Platform/Storyboard/StoryboardWindow.h"

#include <QDialog>
#include <QFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bytes are a temporary that lives to the end of the full expression, so constData() on the
// result is good within a log call but must not be stored.
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

} // namespace

Storyboard::Storyboard(StoryboardFile file, ControllerRegistry registry)
    : file_(std::move(file)), registry_(std::move(registry)) {}

Storyboard::~Storyboard() = default;

// Checks the controller class of every scene before anything is shown, so a missing registration
// fails at the start and not at some later segue. The has method asked depends on the scene's
// kind, as the two kinds are registered apart.
std::unique_ptr<Storyboard> Storyboard::make(StoryboardFile file, ControllerRegistry registry,
                                             QString& error) {
    for (const SceneDescription& scene : file.scenes()) {
        const bool known = scene.isWindow ? registry.hasWindowController(scene.controllerClass)
                                          : registry.hasViewController(scene.controllerClass);
        if (!known) {
            error = QStringLiteral("scene \"%1\": no controller class \"%2\"")
                        .arg(scene.identifier, scene.controllerClass);
            return nullptr;
        }
    }
    return std::make_unique<Storyboard>(std::move(file), std::move(registry));
}

StoryboardWindowController* Storyboard::showScene(const QString& identifier) {
    auto controller = instantiateWindowController(identifier);
    if (controller == nullptr) {
        Log::notice("No scene %s to show", utf8(identifier).constData());
        return nullptr;
    }
    // The window is kept before it is shown, so the observer that frees the controller is in place
    // by the time the user can close it.
    StoryboardWindowController* shown = keepWindow(std::move(controller));
    Log::notice("Showing scene %s", utf8(identifier).constData());
    shown->window()->show();
    if (StoryboardViewController* content = shown->contentViewController()) {
        content->viewWillAppear();
    }
    return shown;
}

std::unique_ptr<StoryboardViewController>
Storyboard::instantiateViewController(const QString& identifier) {
    const SceneDescription* scene = file_.scene(identifier);
    // A window scene is refused here, as its class is registered among the window controllers.
    if (scene == nullptr || scene->isWindow) {
        return nullptr;
    }
    auto controller = registry_.makeViewController(scene->controllerClass);
    if (controller != nullptr) {
        // performSegue() looks segues up by the source's scene identifier, so a controller made
        // without these two links could not start one.
        controller->storyboard_ = this;
        controller->sceneIdentifier_ = identifier;
    }
    return controller;
}

std::unique_ptr<StoryboardWindowController>
Storyboard::instantiateWindowController(const QString& identifier) {
    const SceneDescription* scene = file_.scene(identifier);
    if (scene == nullptr) {
        return nullptr;
    }
    // A view scene has no window controller of its own: it becomes the content of a plain one. A
    // window scene names its content, which may be empty, and then the window opens without any.
    const QString contentScene = scene->isWindow ? scene->content : identifier;
    auto controller = scene->isWindow ? registry_.makeWindowController(scene->controllerClass)
                                      : std::make_unique<StoryboardWindowController>();
    if (controller == nullptr) {
        return nullptr;
    }
    // The early returns below drop the half-built controller through its unique_ptr, so a caller
    // gets a complete window or null.
    controller->storyboard_ = this;
    if (!contentScene.isEmpty()) {
        auto content = instantiateViewController(contentScene);
        if (content == nullptr) {
            return nullptr;
        }
        controller->setContentViewController(std::move(content));
        const QString contentTitle = file_.scene(contentScene)->title;
        if (!contentTitle.isEmpty()) {
            controller->window()->setWindowTitle(contentTitle);
        }
    }
    // Set after the content's title so that the window scene's own wins: content "General" in a
    // window scene "Settings" shows "Settings", and an untitled window scene keeps "General".
    if (!scene->title.isEmpty()) {
        controller->window()->setWindowTitle(scene->title);
    }
    return controller;
}

void Storyboard::performSegue(StoryboardViewController& source, const QString& identifier,
                              QObject* sender) {
    // Identifiers are looked up per source scene, so two scenes may use the same one for different
    // destinations. An unknown one is logged and nothing opens.
    const SegueDescription* segue = file_.segue(source.sceneIdentifier(), identifier);
    if (segue == nullptr) {
        Log::notice("No segue %s from scene %s", utf8(identifier).constData(),
                    utf8(source.sceneIdentifier()).constData());
        return;
    }
    // The destination can be used without a null check because StoryboardFile::validate() accepts
    // only segues whose scenes exist.
    if (file_.scene(segue->destination)->isWindow) {
        auto window = instantiateWindowController(segue->destination);
        // The source gets no destination controller for a window scene: the last field is null,
        // and prepareForSegue() has to cope with that.
        source.prepareForSegue({identifier, segue->kind, &source, nullptr}, sender);
        StoryboardWindowController* shown = keepWindow(std::move(window));
        shown->window()->show();
        return;
    }
    auto destination = instantiateViewController(segue->destination);
    destination->presenting_ = &source;
    // Preparation comes after the destination is made but before its view is placed or shown, so
    // the source can still hand over data.
    source.prepareForSegue({identifier, segue->kind, &source, destination.get()}, sender);
    Log::notice("Showing scene %s", utf8(segue->destination).constData());
    if (segue->kind != SegueKind::Show) {
        presentInDialog(source, std::move(destination), segue->kind);
        return;
    }
    auto window = std::make_unique<StoryboardWindowController>();
    window->storyboard_ = this;
    StoryboardViewController* content = destination.get();
    window->setContentViewController(std::move(destination));
    const QString title = file_.scene(segue->destination)->title;
    if (!title.isEmpty()) {
        window->window()->setWindowTitle(title);
    }
    // dismiss() closes whatever presentation_ names; without this line it would take the scene for
    // one that no segue presented.
    content->presentation_ = window->window();
    keepWindow(std::move(window))->window()->show();
    content->viewWillAppear();
}

void Storyboard::presentInDialog(StoryboardViewController& source,
                                 std::unique_ptr<StoryboardViewController> destination,
                                 SegueKind kind) {
    auto* dialog = new QDialog(source.view()->window());
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    // A frame of its own: without a window manager's border a sheet would
    // melt into the window it covers.
    auto* frame = new QFrame(dialog);
    frame->setFrameShape(QFrame::Box);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    // Ownership passes from the unique_ptr to the dialog through setParent(), so the controller is
    // destroyed along with the dialog.
    StoryboardViewController* presented = destination.release();
    presented->setParent(dialog);
    presented->presentation_ = dialog;
    // The size is read before the layout takes the view over. The 2 extra points make room for the
    // frame's margin of 1 on each side: a view of 400 by 300 asks for 402 by 302, and expandedTo()
    // enlarges that where the dialog's hint is bigger.
    const QSize designed = presented->view()->size() + QSize(2, 2);
    layout->addWidget(presented->view());
    dialog->resize(designed.expandedTo(dialog->sizeHint()));
    const QString title = file_.scene(presented->sceneIdentifier())->title;
    dialog->setWindowTitle(title.isEmpty() ? presented->view()->windowTitle() : title);
    dialog->setWindowModality(kind == SegueKind::Sheet ? Qt::WindowModal : Qt::ApplicationModal);
    // Runs for dismiss() as well as for the user closing the dialog, since both end in finished.
    // The flag is set before the call, so a nested closing does not report twice.
    QObject::connect(dialog, &QDialog::finished, presented, [dialog, presented] {
        if (!presented->hasDisappeared_) {
            presented->hasDisappeared_ = true;
            presented->viewWillDisappear();
        }
        dialog->deleteLater();
    });
    dialog->show();
    presented->viewWillAppear();
}

void Storyboard::dismiss(StoryboardViewController& presented) {
    QWidget* presentation = presented.presentation_;
    if (presentation == nullptr) {
        Log::notice("Scene %s was not presented by a segue",
                    utf8(presented.sceneIdentifier()).constData());
        return;
    }
    // Sheets and modal scenes are dialogs, and done() emits the finished signal that cleans them
    // up. Another presentation is a window kept by keepWindow(), whose closing notification does
    // that work.
    if (auto* dialog = qobject_cast<QDialog*>(presentation)) {
        dialog->done(QDialog::Accepted);
        return;
    }
    presentation->close();
}

// The window's own controller hears of the closing first (it registered when
// it made the window); the controllers go in a later turn, after the closing.
StoryboardWindowController*
Storyboard::keepWindow(std::unique_ptr<StoryboardWindowController> controller) {
    // The raw pointer stays good after the move, since only ownership goes to windows_. Callers
    // may use it until the window closes.
    StoryboardWindowController* kept = controller.get();
    windows_.push_back(std::move(controller));
    NotificationCenter::defaultCenter().addObserver(
        &observer_, QString::fromLatin1(kWindowWillCloseNotification), kept->window(),
        [this, kept](const Notification& notification) {
            StoryboardViewController* content = kept->contentViewController();
            if (content != nullptr && !content->hasDisappeared_) {
                content->hasDisappeared_ = true;
                content->viewWillDisappear();
            }
            releaseWindow(notification.object);
        });
    return kept;
}

// Takes the controller out of the list first and deletes it later, because the window is still
// closing when this runs. A second notice for the same window finds nothing and returns.
void Storyboard::releaseWindow(const QObject* window) {
    const auto found = std::find_if(windows_.begin(), windows_.end(), [window](const auto& c) {
        return c->window_.data() == window;
    });
    if (found == windows_.end()) {
        return;
    }
    StoryboardWindowController* released = found->release();
    windows_.erase(found);
    released->deleteLater();
}
