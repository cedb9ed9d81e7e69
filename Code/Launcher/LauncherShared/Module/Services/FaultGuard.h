#pragma once
// Keeps a crash inside a probe of the system (a graphics driver, WMI) from ending the process:
// a fault on a guarded thread ends that thread only, with a log line.

// Runs work(context) on the calling thread under the guard. Returns when the work returns; after
// a fault the thread ends instead and this never returns.
void RunFaultGuarded(void (*work)(void* context), void* context);
// Whether this platform can keep a fault to its thread (Windows); elsewhere the work runs as is.
bool FaultGuardCatchesFaults();
