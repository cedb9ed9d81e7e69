#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"

void QueueActivationRecord()
{
    // This launcher queues no activation record.
}
