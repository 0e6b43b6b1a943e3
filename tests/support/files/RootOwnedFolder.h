#pragma once

#include "tests/support/files/TrustedFolder.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A trusted folder, as the helper's programs sit in; /tmp would fail the
// trust check itself.
class RootOwnedFolder {
public:
    const std::string& path() const { return path_; }

    // Writes `text` to `name` inside the folder with exactly `mode`.
    std::string write(const std::string& name, const std::string& text, mode_t mode) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file) << text;
        ::chmod(file.c_str(), mode);
        return file;
    }

    std::string makeFolder(const std::string& name, mode_t mode) const {
        const std::string folder = path_ + "/" + name;
        ::mkdir(folder.c_str(), mode);
        ::chmod(folder.c_str(), mode);
        return folder;
    }

private:
    TrustedFolder folder_;
    std::string path_ = folder_.path().string();
};
