#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh folder under /run (root-owned, not writable by others all the way
// up), as the helper's programs sit in; /tmp would fail the trust check itself.
class RootOwnedFolder {
public:
    RootOwnedFolder() {
        std::string pattern = "/run/kavrin-core-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed under /run");
        }
        path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~RootOwnedFolder() { std::filesystem::remove_all(path_); }
    RootOwnedFolder(const RootOwnedFolder&) = delete;
    RootOwnedFolder& operator=(const RootOwnedFolder&) = delete;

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
    std::string path_;
};
