#include "Launcher/UI/Windows/xApplication.h"

xApplication* GApplication = nullptr;

xApplication::xApplication(void* instance) : Instance(instance) {}
xApplication::~xApplication() = default;

// No window class is registered and no input is routed: there is nothing to poll.
void xApplication::PollModifierKeys() {}
void xApplication::ProcessDeferredMessages() {}
