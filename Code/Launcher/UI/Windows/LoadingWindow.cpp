#include "Launcher/UI/Windows/LoadingWindow.h"

LoadingWindow* GLoadingWindow = nullptr;

LoadingWindow::LoadingWindow()
{
    GLoadingWindow = this;
}

LoadingWindow::~LoadingWindow() = default;

// The window has no native side: building it creates nothing and succeeds.
bool LoadingWindow::Create(const xString&)
{
    return true;
}

void LoadingWindow::Show() {}
void LoadingWindow::Hide() {}
void LoadingWindow::CenterOnMonitor() {}
void LoadingWindow::Tick(float) {}
