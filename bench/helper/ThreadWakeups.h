#pragma once

#include <sys/types.h>

// Voluntary context switches of a process's threads since construction: each
// is a thread that waited and had to be woken.
class ThreadWakeups {
public:
    enum class Threads { All, Only, AllBut };

    explicit ThreadWakeups(pid_t pid, Threads which = Threads::All, pid_t thread = 0);

    // Switches since construction per one of `events`.
    double perEvent(int events) const;

private:
    long count() const;

    const pid_t pid_;
    const Threads which_;
    const pid_t thread_;
    const long start_;
};

// Every thread of `pid` to run on `cpu` only (threads it starts later inherit this).
bool pinProcess(pid_t pid, int cpu);
