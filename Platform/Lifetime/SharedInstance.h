#pragma once

#include <utility>

// Owns the process-wide instance of T that the class's shared accessor hands
// out. main() makes one per shared object, in the order they depend on each
// other, so they are torn down in reverse and before the application object;
// test programs install theirs the same way, and a test fixture may install
// its own over them for its lifetime (the one before is back when it goes).
// While none is installed the accessor makes one on first use and keeps it
// for the life of the process.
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

    template <typename MakeDefault> static T& current(MakeDefault makeDefault) {
        if (T* const object = installed()) {
            return *object;
        }
        // Never destroyed: nothing orders it against the application object.
        static T* const fallback = makeDefault();
        return *fallback;
    }

private:
    static T*& installed() {
        static T* object = nullptr;
        return object;
    }

    T object_;
    T* const previous_;
};
