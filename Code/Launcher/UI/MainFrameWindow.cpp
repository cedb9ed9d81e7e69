#include "Launcher/UI/MainFrameWindow.h"

MainFrameWindow* GMainFrame = nullptr;

MainFrameWindow::MainFrameWindow() = default;
MainFrameWindow::~MainFrameWindow() = default;

// The skinned main frame is added with the UI; until then the window has no native side.
bool MainFrameWindow::Create(const xString&)
{
    return true;
}

void MainFrameWindow::Show() {}
void MainFrameWindow::Hide() {}
void MainFrameWindow::CenterOnMonitor() {}
void MainFrameWindow::Tick(float) {}
