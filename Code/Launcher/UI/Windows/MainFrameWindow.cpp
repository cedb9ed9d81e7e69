#include "Launcher/UI/Windows/MainFrameWindow.h"

MainFrameWindow* GMainFrame = nullptr;

MainFrameWindow::MainFrameWindow() = default;
MainFrameWindow::~MainFrameWindow() = default;

// The window has no native side: building it creates nothing and succeeds.
bool MainFrameWindow::Create(const xString&)
{
    return true;
}

void MainFrameWindow::Show() {}
void MainFrameWindow::Hide() {}
void MainFrameWindow::CenterOnMonitor() {}
void MainFrameWindow::Tick(float) {}
