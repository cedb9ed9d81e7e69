// The portable part of Thread: start handshake, priority bookkeeping, the thread body.
#include "Engine/Common/xThread.h"

#include "Engine/Common/xLog.h"

namespace
{
constexpr uint32_t FailedExitCode = 0xFFFFFFFFu;

void CallSystemPriority(Thread& thread, int32_t priority)
{
    thread.ApplySystemPriority(priority);
}
}  // namespace

ThreadPrioritySetter SetSystemThreadPriority = CallSystemPriority;

void Thread::SetPriority(int32_t priority)
{
    if (priority == Priority_)
        return;
    Priority_ = priority;
    SetSystemThreadPriority(*this, priority);
}

void Thread::Suspend(bool suspend)
{
    SuspendSystemThread(suspend);
}

bool Thread::Stop(bool wait)
{
    if (Runnable_)
        Runnable_->Stop();
    if (wait)
        WaitSystemThread();
    CloseSystemThread();
    return true;
}

void Thread::Join()
{
    WaitSystemThread();
}

Thread::~Thread()
{
    KLOG("Thread %s quits", Utf16ToUtf8(Name_).Begin());
    CloseSystemThread();  // a thread still running goes on without its handle
}

bool Thread::Start(Runnable* runnable, const char16_t* name, uint32_t stackSize, int32_t priority)
{
    Runnable_ = runnable;
    InitFailed_ = false;
    Name_ = name ? name : u"OrrThread";
    Event started;
    StartEvent_ = &started;
    if (!CreateSystemThread(stackSize)) {
        Runnable_ = nullptr;
        StartEvent_ = nullptr;
        return false;
    }
    // The new thread sets the event after Init, whether Init succeeded or not.
    started.Wait(WaitForever);
    StartEvent_ = nullptr;
    if (InitFailed_) {
        WaitSystemThread();
        CloseSystemThread();
        Runnable_ = nullptr;
        return false;
    }
    NameSystemThread();
    SetPriority(priority);
    return true;
}

uint32_t Thread::RunOnThisThread()
{
    bool initialised = false;
    try {
        initialised = Runnable_->Init();
    } catch (...) {
        initialised = false;
    }
    if (!initialised) {
        DeleteOwnedObjects();  // the thread ends here: what it owns goes with it
        InitFailed_ = true;
        StartEvent_->Set();
        return FailedExitCode;
    }
    StartEvent_->Set();  // Start may now release the event; it is not touched again here

    SetCurrentThreadObject(this);
    uint32_t code = FailedExitCode;
    try {
        code = Runnable_->Run();
        Runnable_->Exit();
    } catch (...) {
        KLOG_ERROR("Thread %s ended by an exception", Utf16ToUtf8(Name_).Begin());
    }
    SetCurrentThreadObject(nullptr);
    DeleteOwnedObjects();
    return code;
}

void Thread::DeleteOwnedObjects()
{
    for (ThreadOwnedObject* object : Owned_)
        delete object;
    Owned_.Clear();
}

xNarrowString TruncateUtf8(const xNarrowString& text, uint32_t maxBytes)
{
    if (text.Length() <= maxBytes)
        return text;
    uint32_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut sequence.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    return xNarrowString(text.Begin(), end);
}
