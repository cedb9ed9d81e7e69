#pragma once
// The loading window: download, font and update progress while the client gets ready.
#include "Engine/Common/xString.h"

class LoadingWindow
{
public:
    LoadingWindow();  // becomes the process-wide loading window
    virtual ~LoadingWindow();

    bool Create(const xString& layoutName);
    void Show();
    void Hide();
    void CenterOnMonitor();
    void Tick(float seconds);
};

// Null until start-up constructs the loading window.
extern LoadingWindow* GLoadingWindow;
