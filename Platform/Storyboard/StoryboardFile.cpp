/*
 * Turns JSON text into scenes, entries and segues, and answers lookups on them. parse() copies the
 * values over with little checking, then validate() tests the whole, so that a file with a broken
 * reference is never returned. read() adds the file access and puts the path before the error.
 * Storyboard relies on these checks when it uses lookup results without testing them for null. The
 * pointers that scene() and segue() return lead into this object's own lists and must not outlive
 * it.
 */
#include "Platform/Storyboard/StoryboardFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Names must match exactly, case included; parse() turns an empty result into an error instead of
// choosing a default.
std::optional<SegueKind> segueKind(const QString& name) {
    if (name == QLatin1String("show")) {
        return SegueKind::Show;
    }
    if (name == QLatin1String("sheet")) {
        return SegueKind::Sheet;
    }
    if (name == QLatin1String("modal")) {
        return SegueKind::Modal;
    }
    return std::nullopt;
}

} // namespace

std::optional<StoryboardFile> StoryboardFile::parse(const QByteArray& json, QString& error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        // Valid JSON such as an array parses without an error yet is no object, so it needs a
        // message of its own.
        error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                             : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    StoryboardFile file;
    // A missing key or one of the wrong type reads as an empty string, false or an empty list
    // here. validate() later refuses the blanks that matter, such as a scene without an
    // identifier.
    file.initial_ = root.value(QLatin1String("initial")).toString();
    const QJsonObject entries = root.value(QLatin1String("entries")).toObject();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        file.entries_.insert(entry.key(), entry.value().toString());
    }
    for (const QJsonValue value : root.value(QLatin1String("scenes")).toArray()) {
        const QJsonObject scene = value.toObject();
        // The values fill the description by position, so their order must follow the order of its
        // fields.
        file.scenes_.push_back({scene.value(QLatin1String("id")).toString(),
                                scene.value(QLatin1String("controller")).toString(),
                                scene.value(QLatin1String("ui")).toString(),
                                scene.value(QLatin1String("title")).toString(),
                                scene.value(QLatin1String("window")).toBool(),
                                scene.value(QLatin1String("content")).toString()});
    }
    for (const QJsonValue value : root.value(QLatin1String("segues")).toArray()) {
        const QJsonObject segue = value.toObject();
        const QString kindName = segue.value(QLatin1String("kind")).toString();
        const auto kind = segueKind(kindName);
        if (!kind) {
            error = QStringLiteral("segue \"%1\": unknown kind \"%2\"")
                        .arg(segue.value(QLatin1String("id")).toString(), kindName);
            return std::nullopt;
        }
        file.segues_.push_back({segue.value(QLatin1String("id")).toString(),
                                segue.value(QLatin1String("from")).toString(),
                                segue.value(QLatin1String("to")).toString(), *kind});
    }
    // An empty text means valid, so a successful parse also clears what the caller had in `error`.
    error = file.validate();
    if (!error.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

std::optional<StoryboardFile> StoryboardFile::read(const QString& path, QString& error) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, source.errorString());
        return std::nullopt;
    }
    auto file = parse(source.readAll(), error);
    if (!file) {
        error = QStringLiteral("%1: %2").arg(path, error);
    }
    return file;
}

QString StoryboardFile::validate() const {
    QSet<QString> identifiers;
    // This pass comes first because the later ones build on it: with no blank or repeated
    // identifier, a lookup of a blank name finds nothing and any other finds the one scene meant.
    for (const SceneDescription& description : scenes_) {
        if (description.identifier.isEmpty() || description.controllerClass.isEmpty()) {
            return QStringLiteral("a scene without \"id\" or \"controller\"");
        }
        if (identifiers.contains(description.identifier)) {
            return QStringLiteral("scene \"%1\" appears twice").arg(description.identifier);
        }
        identifiers.insert(description.identifier);
    }
    for (const SceneDescription& description : scenes_) {
        // Only a window scene may have content, and that content must be a view scene. Windows
        // therefore cannot nest, and a scene cannot contain itself.
        const SceneDescription* content = scene(description.content);
        if (!description.content.isEmpty() &&
            (!description.isWindow || content == nullptr || content->isWindow)) {
            return QStringLiteral("scene \"%1\": content \"%2\" is not a view scene")
                .arg(description.identifier, description.content);
        }
    }
    // A file without "initial" fails here too, as no scene has an empty identifier.
    if (scene(initial_) == nullptr) {
        return QStringLiteral("initial scene \"%1\" is not in the file").arg(initial_);
    }
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (scene(entry.value()) == nullptr) {
            return QStringLiteral("entry \"%1\": scene \"%2\" is not in the file")
                .arg(entry.key(), entry.value());
        }
    }
    for (const SegueDescription& segue : segues_) {
        const SceneDescription* source = scene(segue.source);
        const SceneDescription* destination = scene(segue.destination);
        // A segue starts from a view controller, so a window scene cannot be its source, though it
        // may be its destination.
        if (segue.identifier.isEmpty() || source == nullptr || destination == nullptr ||
            source->isWindow) {
            return QStringLiteral("segue \"%1\" from \"%2\" to \"%3\" names no such view scene")
                .arg(segue.identifier, segue.source, segue.destination);
        }
        // The lookup returns the first match, so a different address means an earlier segue has
        // the same source and identifier. If the first and third segues are both "open" from
        // "main", the third finds the first and is refused. The loop must go by reference, as a
        // copy would never have the same address.
        if (this->segue(segue.source, segue.identifier) != &segue) {
            return QStringLiteral("segue \"%1\" leaves \"%2\" twice")
                .arg(segue.identifier, segue.source);
        }
        // Storyboard::performSegue() opens a window scene without looking at the kind, so a sheet
        // or modal kind would be silently ignored.
        if (destination->isWindow && segue.kind != SegueKind::Show) {
            return QStringLiteral("segue \"%1\": a window scene can only be shown")
                .arg(segue.identifier);
        }
    }
    return {};
}

// An unknown entry gives no value; a known one names a scene that validate() has found in the
// file.
std::optional<QString> StoryboardFile::entryScene(const QString& entry) const {
    const auto found = entries_.constFind(entry);
    if (found == entries_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

const SceneDescription* StoryboardFile::scene(const QString& identifier) const {
    for (const SceneDescription& scene : scenes_) {
        if (scene.identifier == identifier) {
            return &scene;
        }
    }
    return nullptr;
}

// Both parts form the key, as an identifier is unique only among the segues of one source.
const SegueDescription* StoryboardFile::segue(const QString& source,
                                              const QString& identifier) const {
    for (const SegueDescription& segue : segues_) {
        if (segue.source == source && segue.identifier == identifier) {
            return &segue;
        }
    }
    return nullptr;
}
