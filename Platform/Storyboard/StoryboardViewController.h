#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class Storyboard;
struct StoryboardSegue;

// The controller of one scene's view. The view is made on first use
// (loadView, from the scene's Designer file) and prepared once (viewDidLoad);
// it lives as long as the controller.
class StoryboardViewController : public QObject {
    Q_OBJECT
public:
    explicit StoryboardViewController(QObject* parent = nullptr);
    ~StoryboardViewController() override;

    QWidget* view();
    // The view, made straight inside `container` if it is not made yet: a
    // tree with a style sheet that moves to another parent is styled again.
    QWidget* viewInside(QWidget* container);
    bool isViewLoaded() const { return !view_.isNull(); }

    // Set when the storyboard makes the controller; null for one made by hand.
    Storyboard* storyboard() const { return storyboard_; }
    const QString& sceneIdentifier() const { return sceneIdentifier_; }
    // The controller whose segue presented this one; null otherwise.
    StoryboardViewController* presentingViewController() const { return presenting_; }

    // Runs the segue of this scene named `identifier`; an unknown one is
    // logged and does nothing.
    void performSegue(const QString& identifier, QObject* sender);
    // Closes the sheet, dialog or window that a segue presented this
    // controller in; the controller goes with it, in a later turn.
    void dismissController(QObject* sender);

    // Called on the source after the destination is made, before it is shown.
    virtual void prepareForSegue(const StoryboardSegue& segue, QObject* sender);
    virtual void viewWillAppear() {}
    // Once, when the view's sheet, dialog or window closes.
    virtual void viewWillDisappear() {}

protected:
    // Makes the root view with its contents, as a child of parentForView().
    virtual QWidget* loadView() = 0;
    // The container viewInside() makes the view in; null for view().
    QWidget* parentForView() const { return parentForView_; }
    // A new view laid out by a Designer form (its outlets set on `form`).
    template <typename Form> static QWidget* viewFromForm(Form& form) {
        auto* view = new QWidget();
        form.setupUi(view);
        return view;
    }
    virtual void viewDidLoad() {}

private:
    friend class Storyboard;

    QPointer<QWidget> view_;
    QWidget* parentForView_ = nullptr;
    Storyboard* storyboard_ = nullptr;
    QString sceneIdentifier_;
    QPointer<StoryboardViewController> presenting_;
    QPointer<QWidget> presentation_;
    bool hasDisappeared_ = false;
};
