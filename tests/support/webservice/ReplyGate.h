#pragma once

#include <condition_variable>
#include <mutex>

// Holds an API reply until a test releases it, so that a test can order a
// late reply after later requests without waiting fixed times.
class ReplyGate {
public:
    // The next API reply waits in pass() until release().
    void holdNext();
    // Lets every held reply go out.
    void release();
    // How many replies wait now.
    int held() const;
    // Returns at once unless this reply is the one to hold.
    void pass();

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holdNext_ = false;
    int held_ = 0;
    unsigned long releases_ = 0;
};
