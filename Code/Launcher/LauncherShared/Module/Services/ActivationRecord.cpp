#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"

void QueueActivationRecord()
{
    // The statistics job is not connected yet.
}
