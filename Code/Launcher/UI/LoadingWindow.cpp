#include "Launcher/UI/LoadingWindow.h"

LoadingWindow* GLoadingWindow = nullptr;

LoadingWindow::LoadingWindow()
{
    GLoadingWindow = this;
}

LoadingWindow::~LoadingWindow() = default;

// The skinned window is added with the widgets; until then the window has no native side.
bool LoadingWindow::Create(const xString&)
{
    return true;
}

void LoadingWindow::Show() {}
void LoadingWindow::Hide() {}
void LoadingWindow::CenterOnMonitor() {}
void LoadingWindow::Tick(float) {}
