/*
 * Keeps one pending request, a flag and its text, for the command line to set and the windows to
 * take once.
 */
#include "Launcher/Core/PendingSelection.h"

namespace {

struct Pending
{
    bool Waiting = false;
    xString Requested;
};

Pending& Request()
{
    // Allocated and never deleted, so the request stays reachable during static destruction.
    static Pending* pending = new Pending;
    return *pending;
}

}  // namespace

void RequestClientVersionSelection(const xString& requested)
{
    Request().Waiting = true;
    Request().Requested = requested;
}

bool TakePendingSelection(xString& requested)
{
    Pending& pending = Request();
    if (!pending.Waiting)
        return false;
    pending.Waiting = false;
    requested = pending.Requested;
    return true;
}
