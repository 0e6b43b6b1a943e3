#pragma once

#include <string>
#include <vector>

#include <unistd.h>

// In a forked child: becomes the program words[0] with the other words as its
// arguments (found through PATH when `searchPath`), or ends with status 127.
[[noreturn]] inline void execWords(const std::vector<std::string>& words, bool searchPath = false) {
    std::vector<char*> argv;
    for (const auto& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    if (searchPath) {
        execvp(argv[0], argv.data());
    } else {
        execv(argv[0], argv.data());
    }
    _exit(127);
}
