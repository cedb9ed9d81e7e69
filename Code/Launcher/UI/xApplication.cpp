#include "Launcher/UI/xApplication.h"

xApplication* GApplication = nullptr;

xApplication::xApplication(void* instance) : Instance(instance) {}
xApplication::~xApplication() = default;

// Window classes and input routing are added with the native windows.
void xApplication::PollModifierKeys() {}
void xApplication::ProcessDeferredMessages() {}
