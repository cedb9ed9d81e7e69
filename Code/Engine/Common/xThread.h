#pragma once
// Threads, events and locks of the engine: small owners of the system objects, with the same
// behaviour over Win32 and POSIX.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <atomic>
#include <cstdint>

constexpr uint32_t WaitForever = 0xFFFFFFFFu;

// Auto-reset event, created not signalled.
class Event
{
public:
    Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    virtual bool GetFlag();             // always false for the events made here
    virtual void Set();
    virtual void Reset();
    virtual bool Wait(uint32_t timeoutMilliseconds);  // true when signalled within the time
    virtual ~Event();

private:
    struct State;
    State* State_;
    bool Flag_ = false;
};

// A lock that spins a while before it sleeps; entered with a try first, then a wait.
class CriticalSection
{
public:
    explicit CriticalSection(uint32_t spinCount = 4000);
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection();

    bool TryEnter();
    void Enter();                        // TryEnter, then a blocking enter when that failed
    void Leave();

private:
    struct State;
    State* State_;
};

class ScopedLock
{
public:
    explicit ScopedLock(CriticalSection& lock) : Lock_(lock) { Lock_.Enter(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock() { Lock_.Leave(); }

private:
    CriticalSection& Lock_;
};

// The work a Thread runs.
class Runnable
{
public:
    virtual ~Runnable() = default;
    virtual bool Init() { return true; }   // false ends the thread at once with exit code -1
    virtual uint32_t Run() = 0;
    virtual void Stop() {}                 // asks Run to return
    virtual void Exit() {}                 // called after Run
};

// Something a thread owns and deletes once its Run has returned.
class ThreadOwnedObject
{
public:
    virtual ~ThreadOwnedObject() = default;
};

enum ThreadPriority : int32_t
{
    ThreadPriorityNormal = 0,
    ThreadPriorityHigh = 1,   // above normal
    ThreadPriorityLow = 2,    // below normal
};

class Thread
{
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void SetPriority(int32_t priority);   // the system is asked only when it changes
    virtual void Suspend(bool suspend);           // no effect in the native build
    virtual bool Stop(bool wait);                 // Stop on the runnable; optionally waits; true
    virtual void Join();                          // waits without limit for the thread to end
    virtual ~Thread();                            // logs "Thread <name> quits"
    // Starts the runnable on a new thread named `name` ("OrrThread" when null) once its Init
    // succeeded. False when the thread could not be created or Init failed (the thread has then
    // ended and deleted its owned objects). A stack size of 0 takes the default.
    virtual bool Start(Runnable* runnable, const char16_t* name, uint32_t stackSize, int32_t priority);

    // Hands an object to the thread, which deletes it when the thread ends; add before Start.
    void Own(ThreadOwnedObject* object) { Owned_.PushBack(object); }
    const xString& Name() const { return Name_; }
    int32_t Priority() const { return Priority_; }
    uint64_t ThreadId() const { return ThreadId_; }

    // The body of the system thread (portable part): Init, Run, Exit, owned objects.
    uint32_t RunOnThisThread();
    // The system's priority call for this thread (what SetSystemThreadPriority does by default).
    void ApplySystemPriority(int32_t priority);

private:
    struct Handle;

    // Platform layer.
    bool CreateSystemThread(uint32_t stackSize);   // sets Handle_ and ThreadId_
    void NameSystemThread();
    void SuspendSystemThread(bool suspend);
    void WaitSystemThread();
    void CloseSystemThread();
    void DeleteOwnedObjects();

    AlignedVector<ThreadOwnedObject*> Owned_;
    xString Name_;
    Runnable* Runnable_ = nullptr;
    Event* StartEvent_ = nullptr;
    std::atomic<bool> InitFailed_{false};
    int32_t Priority_ = ThreadPriorityNormal;
    uint64_t ThreadId_ = 0;
    Handle* Handle_ = nullptr;
};

// The Thread whose Run is executing on the calling thread, or null.
Thread* CurrentThread();
void SetCurrentThreadObject(Thread* thread);

// Publishes the thread name with the customary debugger exception, swallowed when no debugger
// takes it (Windows); nothing elsewhere. Thread.Start calls it only under a debugger.
void AnnounceThreadNameToDebugger(uint64_t threadId, const xNarrowString& name);

// Seam for the system's priority call (tests count the calls).
using ThreadPrioritySetter = void (*)(Thread& thread, int32_t priority);
extern ThreadPrioritySetter SetSystemThreadPriority;

// The longest prefix of `text` that fits `maxBytes` without splitting a UTF-8 sequence.
xNarrowString TruncateUtf8(const xNarrowString& text, uint32_t maxBytes);
