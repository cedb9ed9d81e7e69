/*
 * Keeps one process-wide page factory. Setting it swaps in the new one and returns the old; it is
 * null until first set.
 */
#include "Launcher/UI/Windows/WebPageSlot.h"

namespace {

WebPageFactory CurrentPageFactory = nullptr;

}  // namespace

WebPageSlot::~WebPageSlot() = default;

WebPageFactory SetWebPageFactory(WebPageFactory factory)
{
    WebPageFactory previous = CurrentPageFactory;
    CurrentPageFactory = factory;
    return previous;
}

WebPageFactory GetWebPageFactory()
{
    return CurrentPageFactory;
}
