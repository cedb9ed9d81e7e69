/*
 * Runs at most one piece of work on its own thread. Start refuses while Running is up and joins a
 * finished thread before assigning a new one. The thread lowers Running only after GuardedCall
 * returns, and the destructor joins whatever thread remains.
 */
#include "Engine/Common/BackgroundTask.h"

#include "Engine/Common/GuardedCall.h"

BackgroundTask::~BackgroundTask()
{
    if (Thread.joinable())
        Thread.join();
}

bool BackgroundTask::Start(const char* name, std::function<void()> work)
{
    if (Running.load())
        return false;
    if (Thread.joinable())
        Thread.join();  // finished: its Running flag is already down
    Running = true;
    try {
        Thread = std::thread([this, name, work = std::move(work)] {
            GuardedCall(name, 0, [&] { work(); }, [] {});
            Running = false;
        });
    } catch (...) {
        Running = false;
        return false;
    }
    return true;
}
