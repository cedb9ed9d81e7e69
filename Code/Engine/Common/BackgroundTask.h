#pragma once
// One piece of work on a thread of its own, at most one at a time: the owner starts it and asks
// whether it still runs, never waits for it on the user-interface thread (the work posts its
// result to the UiQueue). The destructor waits for a running piece, so the work must end by
// itself (its own time-outs) once its owner goes.
#include <atomic>
#include <functional>
#include <thread>

class BackgroundTask
{
public:
    BackgroundTask() = default;
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // False, with nothing started, while a piece still runs or when no thread could be made.
    // `name` is the entry's name in the log line of an unexpected error.
    bool Start(const char* name, std::function<void()> work);
    bool IsRunning() const { return Running.load(); }

private:
    std::thread Thread;
    std::atomic<bool> Running{false};
};
