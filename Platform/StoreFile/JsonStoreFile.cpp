/*
 * Loads and saves one JSON object as a whole file. No method here takes the lock, so a caller must
 * hold it from read() to write() or lose another's change.
 */
#include "Platform/StoreFile/JsonStoreFile.h"

#include "Platform/Files/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

JsonStoreFile::JsonStoreFile(std::string path) : path_(std::move(path)) {}

bool JsonStoreFile::prepareFolder(std::string& error) const {
    const fs::path folder = fs::path(path_).parent_path();
    std::error_code code;
    if (folder.empty() || fs::is_directory(folder, code)) {
        return true;
    }
    if (!fs::create_directories(folder, code)) {
        error = code.message();
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, code);
    return true;
}

bool JsonStoreFile::read(nlohmann::json& document, std::string& error) const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        std::error_code code;
        // Only a missing file counts as empty. Were an unreadable one treated alike, the next
        // write() would replace its content.
        if (!fs::exists(path_, code)) {
            document = nlohmann::json::object();
            return true;
        }
        error = "cannot open " + path_;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, which is no object either, so one
    // check catches both cases.
    document = nlohmann::json::parse(text.str(), nullptr, false);
    if (!document.is_object()) {
        error = path_ + " holds no JSON object";
        return false;
    }
    return true;
}

bool JsonStoreFile::write(const nlohmann::json& document, std::string& error) const {
    return writeFileAtomic(path_, document.dump(1, '\t'), 0600, error);
}
