#pragma once
// The one way back to the user-interface thread: a worker posts its result as a task, the queue
// wakes the UI thread (on Windows a message to its message-only window), and the UI thread runs
// every task posted so far in posting order, between two messages of its loop; never inside
// another task, so no handler is entered twice. A closed queue refuses tasks and drops the ones
// still waiting, which lets the windows go while workers still finish.
#include <deque>
#include <functional>
#include <mutex>

class UiQueue
{
public:
    using Task = std::function<void()>;

    UiQueue() = default;
    UiQueue(const UiQueue&) = delete;
    UiQueue& operator=(const UiQueue&) = delete;

    // Called (from the posting thread, outside the queue's lock) after each post.
    void SetWake(std::function<void()> wake);
    // Any thread: false when the queue is closed and the task was dropped.
    bool Post(Task task);
    // The UI thread: runs the tasks waiting now (tasks they post wait for the next run); how many.
    size_t RunPosted();
    void Close();

private:
    std::mutex Mutex;
    std::deque<Task> Tasks;
    std::function<void()> Wake;
    bool Closed = false;
    bool Running = false;
};
