#pragma once

#include <nlohmann/json.hpp>

#include <string>

// One root-only JSON document on disk: read whole, written whole with
// writeFileAtomic (mode 0600), beside a lock file "<path>.lock" that callers
// hold with FileLock across a read-change-write.
class JsonStoreFile {
public:
    explicit JsonStoreFile(std::string path);
    const std::string& path() const { return path_; }
    std::string lockPath() const { return path_ + ".lock"; }

    // Makes the folder (mode 0700) when it is missing.
    bool prepareFolder(std::string& error) const;
    // An absent file reads as an empty object. False when the file cannot be
    // read or holds no JSON object.
    bool read(nlohmann::json& document, std::string& error) const;
    bool write(const nlohmann::json& document, std::string& error) const;

private:
    const std::string path_;
};
