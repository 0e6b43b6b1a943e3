#pragma once

#include "Platform/Storyboard/ControllerRegistry.h"
#include "Platform/Storyboard/StoryboardFile.h"
#include "Platform/Storyboard/StoryboardViewController.h"
#include "Platform/Storyboard/StoryboardWindowController.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QDialog;

// Makes the scenes of a storyboard file through the registry's controller
// classes and presents them: in a window of their own (the application's
// entry scenes, "show" segues), as a sheet that is window-modal over the
// source's window, or as an application-modal dialog. Main thread only; it
// outlives every controller it makes.
class Storyboard {
public:
    Storyboard(StoryboardFile file, ControllerRegistry registry);
    ~Storyboard();
    Storyboard(const Storyboard&) = delete;
    Storyboard& operator=(const Storyboard&) = delete;

    // The storyboard when every controller class the file names is
    // registered; otherwise nothing, with the error.
    static std::unique_ptr<Storyboard> make(StoryboardFile file, ControllerRegistry registry,
                                            QString& error);

    const StoryboardFile& file() const { return file_; }

    // Opens the scene in a window of its own and shows it; the window's
    // controller lives until its window closes.
    StoryboardWindowController* showScene(const QString& identifier);

    // A new controller of a view scene (null for an unknown or window scene).
    std::unique_ptr<StoryboardViewController> instantiateViewController(const QString& identifier);
    // A new controller of a window scene with its content, or a plain window
    // showing a view scene.
    std::unique_ptr<StoryboardWindowController>
    instantiateWindowController(const QString& identifier);

    void performSegue(StoryboardViewController& source, const QString& identifier, QObject* sender);
    void dismiss(StoryboardViewController& presented);

private:
    StoryboardWindowController* keepWindow(std::unique_ptr<StoryboardWindowController> controller);
    void presentInDialog(StoryboardViewController& source,
                         std::unique_ptr<StoryboardViewController> destination, SegueKind kind);
    void releaseWindow(const QObject* window);

    StoryboardFile file_;
    ControllerRegistry registry_;
    std::vector<std::unique_ptr<StoryboardWindowController>> windows_;
    QObject observer_;
};
