#include "Engine/Common/Desktop.h"

namespace {

// No desktop here: the command-line tools and the native tests have none to reach.
class NoDesktop final : public Desktop
{
public:
    void OpenInBrowser(const xString&) override {}
    bool AskOkCancel(const xString&, const xString&) override { return false; }
    void ShowError(const xString&, const xString&) override {}
    void ShowTaskbarProgress(void*, const TaskbarProgress&) override {}
};

}  // namespace

Desktop& SystemDesktop()
{
    static NoDesktop desktop;
    return desktop;
}
