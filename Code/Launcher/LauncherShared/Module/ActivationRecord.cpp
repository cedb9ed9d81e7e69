#include "Launcher/LauncherShared/Module/ActivationRecord.h"

void QueueActivationRecord()
{
    // The statistics job is not connected yet.
}
