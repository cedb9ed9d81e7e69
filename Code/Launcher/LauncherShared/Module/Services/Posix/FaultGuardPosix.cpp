// The native build runs the probes unguarded: a fault signal cannot be turned back into a normal
// return safely there, and its probes read only files and system calls that report errors.
#include "Launcher/LauncherShared/Module/Services/FaultGuard.h"

void RunFaultGuarded(void (*work)(void* context), void* context)
{
    work(context);
}

bool FaultGuardCatchesFaults()
{
    return false;
}
