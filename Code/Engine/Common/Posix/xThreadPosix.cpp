// Threads, events and locks over POSIX threads, with the Win32 behaviour: auto-reset events,
// recursive locks, waitable many times.
#include "Engine/Common/xThread.h"
#include "Engine/Common/GuardedCall.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <pthread.h>

// ---- Event -----------------------------------------------------------------------------------

struct Event::State
{
    // Guards Signalled; Set, Reset and Wait touch it only while holding this mutex.
    pthread_mutex_t Mutex;
    pthread_cond_t Condition;
    bool Signalled = false;
};

Event::Event() : State_(new State)
{
    pthread_mutex_init(&State_->Mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Timed waits use the monotonic clock, which Wait also reads for its deadline, so a change of
    // wall-clock time neither lengthens nor shortens them.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&State_->Condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

Event::~Event()
{
    pthread_cond_destroy(&State_->Condition);
    pthread_mutex_destroy(&State_->Mutex);
    delete State_;
}

bool Event::GetFlag()
{
    return Flag_;
}

void Event::Set()
{
    pthread_mutex_lock(&State_->Mutex);
    State_->Signalled = true;
    // Wakes at most one waiter, matching auto-reset; with none waiting the flag stays set until
    // the next Wait takes it.
    pthread_cond_signal(&State_->Condition);
    pthread_mutex_unlock(&State_->Mutex);
}

void Event::Reset()
{
    pthread_mutex_lock(&State_->Mutex);
    State_->Signalled = false;
    pthread_mutex_unlock(&State_->Mutex);
}

bool Event::Wait(uint32_t timeoutMilliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // E.g. 1500 ms at 10 s 600,000,000 ns: 11 s 1,100,000,000 ns, normalized to 12 s 100,000,000
    // ns.
    deadline.tv_sec += time_t(timeoutMilliseconds / 1000);
    deadline.tv_nsec += long(timeoutMilliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&State_->Mutex);
    // The loop absorbs spurious wakeups; with a timeout of 0 the deadline has passed, so one timed
    // wait returns ETIMEDOUT and the current state is reported.
    while (!State_->Signalled) {
        if (timeoutMilliseconds == WaitForever) {
            pthread_cond_wait(&State_->Condition, &State_->Mutex);
        } else if (pthread_cond_timedwait(&State_->Condition, &State_->Mutex, &deadline) == ETIMEDOUT) {
            break;
        }
    }
    const bool signalled = State_->Signalled;
    State_->Signalled = false;  // auto-reset: one waiter takes the signal
    pthread_mutex_unlock(&State_->Mutex);
    return signalled;
}

// ---- CriticalSection -------------------------------------------------------------------------

struct CriticalSection::State
{
    pthread_mutex_t Mutex;
};

CriticalSection::CriticalSection(uint32_t) : State_(new State)
{
    // Recursive like a Win32 critical section; the spin count has no counterpart here.
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&State_->Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&State_->Mutex);
    delete State_;
}

bool CriticalSection::TryEnter()
{
    return pthread_mutex_trylock(&State_->Mutex) == 0;
}

void CriticalSection::Enter()
{
    // Blocks only when the trylock fails; the recursive type lets the owning thread enter again.
    if (pthread_mutex_trylock(&State_->Mutex) != 0)
        pthread_mutex_lock(&State_->Mutex);
}

void CriticalSection::Leave()
{
    pthread_mutex_unlock(&State_->Mutex);
}

// ---- Thread ----------------------------------------------------------------------------------

struct Thread::Handle
{
    pthread_t Value;
    // Prevents a second join; CloseSystemThread detaches a thread never joined so its resources go
    // when it ends.
    bool Joined = false;
};

namespace
{
constexpr uint32_t MaxThreadNameBytes = 15;  // the system's limit without the terminating zero

// Per-thread; null on a thread that never called SetCurrentThreadObject.
thread_local Thread* RunningThread = nullptr;

void* ThreadProcedure(void* parameter)
{
    auto* thread = static_cast<Thread*>(parameter);
    GuardedCall("A thread", 0, [&] { thread->RunOnThisThread(); }, [] {});
    return nullptr;
}
}  // namespace

Thread* CurrentThread()
{
    return RunningThread;
}

void SetCurrentThreadObject(Thread* thread)
{
    RunningThread = thread;
}

void AnnounceThreadNameToDebugger(uint64_t, const xNarrowString&)
{
}

bool Thread::CreateSystemThread(uint32_t stackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, ThreadProcedure, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return false;
    // Handle_ and ThreadId_ are set only after pthread_create succeeded; the id is a process-wide
    // counter from 1, not the system's thread id.
    Handle_ = new Handle{thread};
    static std::atomic<uint64_t> nextId{1};
    ThreadId_ = nextId++;
    return true;
}

void Thread::NameSystemThread()
{
    if (Handle_)
        pthread_setname_np(Handle_->Value, TruncateUtf8(Utf16ToUtf8(Name_), MaxThreadNameBytes).Begin());
}

void Thread::ApplySystemPriority(int32_t)
{
    // Thread priorities are advisory in the native build (tools and tests); nothing to change.
}

void Thread::SuspendSystemThread(bool)
{
    // POSIX threads cannot be suspended from outside; the native build never needs it.
}

void Thread::WaitSystemThread()
{
    if (Handle_ && !Handle_->Joined) {
        pthread_join(Handle_->Value, nullptr);
        Handle_->Joined = true;
    }
}

void Thread::CloseSystemThread()
{
    if (!Handle_)
        return;
    if (!Handle_->Joined)
        pthread_detach(Handle_->Value);
    delete Handle_;
    Handle_ = nullptr;
}
