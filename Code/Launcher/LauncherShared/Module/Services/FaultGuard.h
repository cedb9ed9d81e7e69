#pragma once
// A crash inside a probe of the system (WMI, system information) on a guarded thread is written
// to the log before the process ends. The process ends rather than the thread alone: a fault may
// come while the thread holds a lock (the heap's, the loader's, the log's), and a thread ended
// there would leave it held for every other thread. The log is flushed line by line, so the
// fault's line is on disk when the process goes.

// Runs work(context) on the calling thread under the guard. Returns when the work returns; after
// a fault the process ends with the fault's code as its exit code, and this never returns.
void RunFaultGuarded(void (*work)(void* context), void* context);
// Whether this platform writes a guarded fault to the log (Windows); elsewhere the work runs as
// is and a fault ends the process as any fault does.
bool FaultGuardCatchesFaults();
