#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

enum class SegueKind {
    Show,  // the destination in a window of its own
    Sheet, // window-modal over the source's window
    Modal, // application-modal
};

// One scene: a view controller, or a window controller whose window shows the
// scene named by `content`.
struct SceneDescription {
    QString identifier;
    QString controllerClass;
    QString ui;    // the Designer file the controller's outlets come from
    QString title; // of the window or dialog it is shown in
    bool isWindow = false;
    QString content; // window scenes: the scene shown in the window
};

struct SegueDescription {
    QString identifier;
    QString source;
    QString destination;
    SegueKind kind = SegueKind::Show;
};

// The main interface file: its scenes, segues, the initial scene and the named
// entry scenes. A JSON object:
//   {"initial": ID, "entries": {NAME: ID, ...},
//    "scenes": [{"id", "controller", "ui", "title", "window": bool, "content": ID}, ...],
//    "segues": [{"id", "from", "to", "kind": "show" | "sheet" | "modal"}, ...]}
// Only "id" and "controller" of a scene are required.
class StoryboardFile {
public:
    // The file, or nothing with `error` saying what is wrong: malformed JSON, a
    // missing field, an unknown kind, a duplicate identifier or a reference to
    // a scene the file does not hold.
    static std::optional<StoryboardFile> parse(const QByteArray& json, QString& error);
    // The file at `path` (a file or a Qt resource), parsed.
    static std::optional<StoryboardFile> read(const QString& path, QString& error);

    const QString& initialScene() const { return initial_; }
    // The scene of an entry, or nothing when the file names no such entry.
    std::optional<QString> entryScene(const QString& entry) const;
    const SceneDescription* scene(const QString& identifier) const;
    // A segue leaving `source` under `identifier`.
    const SegueDescription* segue(const QString& source, const QString& identifier) const;
    const std::vector<SceneDescription>& scenes() const { return scenes_; }

private:
    QString validate() const;

    QString initial_;
    QMap<QString, QString> entries_;
    std::vector<SceneDescription> scenes_;
    std::vector<SegueDescription> segues_;
};
