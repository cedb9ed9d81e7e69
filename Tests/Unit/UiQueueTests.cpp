// Workers' results reach the user-interface thread through the queue: in posting order, each
// post waking the UI thread, tasks posted by a task waiting for the next run, nothing run twice
// or inside another run, nothing accepted or run once the queue is closed; a background task runs
// one piece at a time and outlives no owner; a window's inbox hands typed results to the window
// while it exists and drops them once it went.
#include "Engine/Common/BackgroundTask.h"
#include "Engine/Common/UiInbox.h"
#include "Engine/Common/UiQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(UiQueue, RunsWhatWorkersPostInOrderOnTheCallingThread)
{
    UiQueue queue;
    std::atomic<int> wakes{0};
    queue.SetWake([&] { ++wakes; });
    std::vector<int> seen;  // written by the running thread only
    const std::thread::id ui = std::this_thread::get_id();
    bool allOnUi = true;

    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i)
                queue.Post([&, w, i] {
                    seen.push_back(w * 1000 + i);
                    allOnUi = allOnUi && std::this_thread::get_id() == ui;
                });
        });
    for (std::thread& worker : workers)
        worker.join();

    EXPECT_EQ(queue.RunPosted(), 400u);
    EXPECT_EQ(wakes.load(), 400);
    EXPECT_TRUE(allOnUi);
    ASSERT_EQ(seen.size(), 400u);
    // Each worker's results keep their order.
    int last[4] = {-1, -1, -1, -1};
    for (int value : seen) {
        EXPECT_GT(value % 1000, last[value / 1000]);
        last[value / 1000] = value % 1000;
    }
    EXPECT_EQ(queue.RunPosted(), 0u) << "nothing runs twice";
}

TEST(UiQueue, ATaskNeitherRunsTheQueueInsideItselfNorItsOwnPostsInTheSameRun)
{
    UiQueue queue;
    std::vector<const char*> order;
    queue.Post([&] {
        order.push_back("outer");
        // A task that pumps messages (a message box) would run the queue again: it must not.
        EXPECT_EQ(queue.RunPosted(), 0u);
        queue.Post([&] { order.push_back("posted by outer"); });
    });
    queue.Post([&] { order.push_back("second"); });
    EXPECT_EQ(queue.RunPosted(), 2u);
    EXPECT_EQ(queue.RunPosted(), 1u);
    EXPECT_EQ(order, (std::vector<const char*>{"outer", "second", "posted by outer"}));
}

TEST(UiQueue, AClosedQueueDropsWaitingTasksAndRefusesNewOnes)
{
    UiQueue queue;
    bool ran = false;
    EXPECT_TRUE(queue.Post([&] { ran = true; }));
    queue.Close();
    EXPECT_FALSE(queue.Post([&] { ran = true; }));
    EXPECT_EQ(queue.RunPosted(), 0u);
    EXPECT_FALSE(ran);
}

TEST(UiQueue, ATaskThatThrowsEndsOnlyItself)
{
    UiQueue queue;
    bool after = false;
    queue.Post([] { throw 1; });
    queue.Post([&] { after = true; });
    EXPECT_EQ(queue.RunPosted(), 2u);
    EXPECT_TRUE(after);
}

TEST(BackgroundTask, RunsOnePieceAtATimeAndReportsThroughTheQueue)
{
    UiQueue queue;
    BackgroundTask task;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int results = 0;

    ASSERT_TRUE(task.Start("test work", [&] {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
        queue.Post([&] { ++results; });
    }));
    EXPECT_TRUE(task.IsRunning());
    EXPECT_FALSE(task.Start("second piece", [] {})) << "one piece at a time";
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    while (task.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(queue.RunPosted(), 1u);
    EXPECT_EQ(results, 1);

    // A piece that throws ends its thread only; the next one starts.
    ASSERT_TRUE(task.Start("throwing work", [] { throw 1; }));
    while (task.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(task.Start("after", [] {}));
}

namespace {

// Two kinds of result, as a window's workers report them.
struct LookupDone
{
    int Run = 0;
    std::string Version;
};
struct CleaningDone
{
    bool Cleaned = false;
};

// A window that records what reached it, in order; its inbox goes with it.
struct ResultWindow
{
    explicit ResultWindow(std::vector<std::string>& seen) : Seen(seen) {}
    void OnLookup(const LookupDone& done) { Seen.push_back(std::to_string(done.Run) + ":" + done.Version); }
    void OnCleaning(const CleaningDone& done) { Seen.push_back(done.Cleaned ? "cleaned" : "not cleaned"); }

    std::vector<std::string>& Seen;
    UiInbox<ResultWindow> Inbox{*this};
};

}  // namespace

TEST(UiInbox, TypedResultsReachTheirHandlersInPostingOrder)
{
    UiQueue queue;
    std::vector<std::string> seen;
    ResultWindow window(seen);
    const UiInbox<ResultWindow>::Address address = window.Inbox.AddressOn(queue);

    std::thread worker([address] {
        address.Post(&ResultWindow::OnLookup, LookupDone{1, "7.0"});
        address.Post(&ResultWindow::OnCleaning, CleaningDone{true});
        address.Post(&ResultWindow::OnLookup, LookupDone{2, "7.1"});
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing reaches the window before the user-interface thread runs the queue";
    EXPECT_EQ(queue.RunPosted(), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"1:7.0", "cleaned", "2:7.1"}));
}

TEST(UiInbox, ResultsForAWindowThatWentAreDroppedAndTheOthersStillArrive)
{
    UiQueue queue;
    std::vector<std::string> seenByGone, seenByStaying;
    auto gone = std::make_unique<ResultWindow>(seenByGone);
    ResultWindow staying(seenByStaying);
    const auto toGone = gone->Inbox.AddressOn(queue);
    const auto toStaying = staying.Inbox.AddressOn(queue);

    // Posted while the window still existed, run after it went (AddressSanitizer would see a
    // call on the freed window).
    EXPECT_TRUE(toGone.Post(&ResultWindow::OnLookup, LookupDone{1, "waiting"}));
    EXPECT_TRUE(toStaying.Post(&ResultWindow::OnLookup, LookupDone{2, "kept"}));
    gone.reset();
    // A worker that finishes after its window went still posts: the post is accepted and dropped.
    EXPECT_TRUE(toGone.Post(&ResultWindow::OnCleaning, CleaningDone{true}));
    EXPECT_EQ(queue.RunPosted(), 3u);
    EXPECT_TRUE(seenByGone.empty());
    EXPECT_EQ(seenByStaying, (std::vector<std::string>{"2:kept"}));

    // An empty address and a closed queue take nothing.
    EXPECT_FALSE(UiInbox<ResultWindow>::Address().Post(&ResultWindow::OnCleaning, CleaningDone{}));
    queue.Close();
    EXPECT_FALSE(toStaying.Post(&ResultWindow::OnCleaning, CleaningDone{}));
    EXPECT_EQ(queue.RunPosted(), 0u);
    EXPECT_EQ(seenByStaying.size(), 1u);
}
