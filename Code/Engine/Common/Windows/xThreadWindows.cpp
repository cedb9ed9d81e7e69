// Threads, events and critical sections over Win32.
#include "Engine/Common/xThread.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/Windows/Win32Owners.h"

// ---- Event -----------------------------------------------------------------------------------

struct Event::State
{
    KernelHandle Handle;
};

// The two FALSE arguments make an auto-reset event that starts unsignalled, so each successful
// Wait consumes the signal and one Set releases one waiter.
Event::Event() : State_(new State{KernelHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr))})
{
}

Event::~Event()
{
    delete State_;
}

bool Event::GetFlag()
{
    return Flag_;
}

void Event::Set()
{
    SetEvent(State_->Handle.Get());
}

void Event::Reset()
{
    ResetEvent(State_->Handle.Get());
}

bool Event::Wait(uint32_t timeoutMilliseconds)
{
    // True only when the event was signalled within the timeout; a timeout or a failed wait gives
    // false. Because the event is auto-reset, a true result also clears it.
    return WaitForSingleObject(State_->Handle.Get(), timeoutMilliseconds) == WAIT_OBJECT_0;
}

// ---- CriticalSection -------------------------------------------------------------------------

struct CriticalSection::State
{
    CRITICAL_SECTION Section;
};

CriticalSection::CriticalSection(uint32_t spinCount) : State_(new State)
{
    // The spin count is how many times a thread spins on a busy section before it blocks.
    InitializeCriticalSectionAndSpinCount(&State_->Section, spinCount);
}

CriticalSection::~CriticalSection()
{
    // The CRITICAL_SECTION lives inside State, so it has to be deleted before State goes.
    DeleteCriticalSection(&State_->Section);
    delete State_;
}

bool CriticalSection::TryEnter()
{
    return TryEnterCriticalSection(&State_->Section) != 0;
}

void CriticalSection::Enter()
{
    // A free section is taken at once; otherwise the thread blocks until the owner leaves.
    if (!TryEnterCriticalSection(&State_->Section))
        EnterCriticalSection(&State_->Section);
}

void CriticalSection::Leave()
{
    LeaveCriticalSection(&State_->Section);
}

// ---- Thread ----------------------------------------------------------------------------------

struct Thread::Handle
{
    KernelHandle Value;
};

namespace
{
constexpr DWORD ThreadNameException = 0x406D1388;

DWORD WINAPI ThreadProcedure(LPVOID parameter)
{
    auto* thread = static_cast<Thread*>(parameter);
    // RunOnThisThread's result becomes the thread's exit code; 1 is the result the second function
    // gives when the guarded call does not complete.
    return GuardedCall(
        "A thread", 0, [&] { return DWORD(thread->RunOnThisThread()); }, [] { return DWORD(1); });
}

DWORD ThreadSlot()
{
    // A function-local static, so TlsAlloc runs only on the first call. All threads share this
    // slot index, and each thread holds its own value in it.
    static const DWORD slot = TlsAlloc();
    return slot;
}

LONG CALLBACK SwallowThreadNameException(EXCEPTION_POINTERS* exception)
{
    // Only the thread-name code resumes execution; every other exception goes on to the next
    // handler.
    return exception->ExceptionRecord->ExceptionCode == ThreadNameException
               ? EXCEPTION_CONTINUE_EXECUTION
               : EXCEPTION_CONTINUE_SEARCH;
}

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

SetThreadDescriptionFunction FindSetThreadDescription()
{
    // Present from Windows 10 1607 on; looked up so older systems still run.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC address = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    // Null when kernel32 or the export cannot be found; callers test for null before calling.
    return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(address));
}
}  // namespace

Thread* CurrentThread()
{
    // Null on any thread where SetCurrentThreadObject stored nothing, since an unset slot reads as
    // zero.
    return static_cast<Thread*>(TlsGetValue(ThreadSlot()));
}

void SetCurrentThreadObject(Thread* thread)
{
    TlsSetValue(ThreadSlot(), thread);
}

void AnnounceThreadNameToDebugger(uint64_t threadId, const xNarrowString& name)
{
    // The customary record: type 0x1000, name, thread id, flags.
    ULONG_PTR arguments[4] = {0x1000, reinterpret_cast<ULONG_PTR>(name.Begin()), ULONG_PTR(threadId), 0};
    // GCC has no structured exception handling; a first vectored handler swallows the exception
    // when the debugger passes it on.
    PVOID handler = AddVectoredExceptionHandler(1, SwallowThreadNameException);
    // Without the handler nothing would catch the raised code when the debugger passes it on, so
    // the announcement is skipped.
    if (!handler)
        return;
    RaiseException(ThreadNameException, 0, 4, arguments);
    // Removed right after the raise, so the handler only ever sees this one exception.
    RemoveVectoredExceptionHandler(handler);
}

bool Thread::CreateSystemThread(uint32_t stackSize)
{
    DWORD id = 0;
    // With STACK_SIZE_PARAM_IS_A_RESERVATION, stackSize reserves address space rather than
    // committing it. The thread starts at once with this as its parameter, so the Thread object
    // must outlive it.
    KernelHandle handle(CreateThread(nullptr, stackSize, ThreadProcedure, this, STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
    if (!handle)
        return false;
    // Handle_ is set only on success; after a failure it keeps its earlier value.
    Handle_ = new Handle{std::move(handle)};
    ThreadId_ = id;
    return true;
}

void Thread::NameSystemThread()
{
    Sleep(10);
    // The lookup runs once per process and is shared by every thread that gets named.
    static const SetThreadDescriptionFunction setDescription = FindSetThreadDescription();
    if (setDescription && Handle_)
        setDescription(Handle_->Value.Get(), Wide(Name_));
    if (IsDebuggerPresent())
        AnnounceThreadNameToDebugger(ThreadId_, Utf16ToUtf8(Name_));
}

void Thread::ApplySystemPriority(int32_t priority)
{
    if (!Handle_)
        return;
    int value = THREAD_PRIORITY_NORMAL;
    // Any value other than High or Low maps to normal. For example, 7 gives
    // THREAD_PRIORITY_NORMAL.
    if (priority == ThreadPriorityHigh)
        value = THREAD_PRIORITY_ABOVE_NORMAL;
    else if (priority == ThreadPriorityLow)
        value = THREAD_PRIORITY_BELOW_NORMAL;
    SetThreadPriority(Handle_->Value.Get(), value);
}

void Thread::SuspendSystemThread(bool suspend)
{
    if (!Handle_)
        return;
    // Windows counts suspensions, so each suspend needs a matching resume before the thread runs
    // again.
    if (suspend)
        SuspendThread(Handle_->Value.Get());
    else
        ResumeThread(Handle_->Value.Get());
}

void Thread::WaitSystemThread()
{
    if (Handle_)
        WaitForSingleObject(Handle_->Value.Get(), INFINITE);
}

void Thread::CloseSystemThread()
{
    if (!Handle_)
        return;
    // Closing the handle does not stop the thread. Afterwards the other methods see a null Handle_
    // and do nothing.
    delete Handle_;  // closes the thread handle
    Handle_ = nullptr;
}
