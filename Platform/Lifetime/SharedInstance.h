#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

// Owns the process-wide instance of T that the class's shared accessor hands
// out. main() makes one per shared object, in the order they depend on each
// other, so they are torn down in reverse and before the application object;
// test programs install theirs the same way, and a test fixture may install
// its own over them for its lifetime (the one before is back when it goes;
// instances of one type go in the reverse of the order they were made).
// An accessor used while none is installed is a program fault: it ends the
// process, naming the type, rather than make an object nothing would own.
template <typename T> class SharedInstance {
public:
    template <typename... Args>
    explicit SharedInstance(Args&&... args)
        : object_(std::forward<Args>(args)...), previous_(installed()) {
        installed() = &object_;
    }
    ~SharedInstance() { installed() = previous_; }
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    T& get() { return object_; }

    // Null while none is installed: for answers from outside (a C library's
    // callback) that may arrive after their owner has gone.
    static T* ifInstalled() { return installed(); }

    static T& current() {
        T* const object = installed();
        if (object == nullptr) {
            std::fprintf(stderr, "%s: nothing installed\n", __PRETTY_FUNCTION__);
            std::abort();
        }
        return *object;
    }

private:
    static T*& installed() {
        static T* object = nullptr;
        return object;
    }

    T object_;
    T* const previous_;
};
