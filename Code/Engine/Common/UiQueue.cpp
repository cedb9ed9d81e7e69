/*
 * Post queues a task under the mutex and calls the wake function after releasing it; RunPosted
 * takes the waiting batch under the lock and runs it unlocked, each task wrapped in GuardedCall;
 * Close refuses later posts.
 */
#include "Engine/Common/UiQueue.h"

#include "Engine/Common/GuardedCall.h"

void UiQueue::SetWake(std::function<void()> wake)
{
    std::lock_guard<std::mutex> guard(Mutex);
    Wake = std::move(wake);
}

bool UiQueue::Post(Task task)
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> guard(Mutex);
        if (Closed || !task)
            return false;
        Tasks.push_back(std::move(task));
        wake = Wake;
    }
    if (wake)
        wake();
    return true;
}

size_t UiQueue::RunPosted()
{
    std::deque<Task> now;
    {
        std::lock_guard<std::mutex> guard(Mutex);
        if (Running)
            return 0;  // a task that pumps messages must not run the queue inside itself
        Running = true;
        now.swap(Tasks);
    }
    for (Task& task : now)
        GuardedCall("A posted task", 0, [&] { task(); }, [] {});
    std::lock_guard<std::mutex> guard(Mutex);
    Running = false;
    return now.size();
}

void UiQueue::Close()
{
    // Declared before the guard, so the discarded tasks and their captures are destroyed after the
    // lock is released.
    std::deque<Task> dropped;
    std::lock_guard<std::mutex> guard(Mutex);
    Closed = true;
    dropped.swap(Tasks);
}
