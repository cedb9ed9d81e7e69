#pragma once
// The main frame: the login page, portal buttons, tray icon; its Tick drives all later work.
#include "Engine/Common/xString.h"

class MainFrameWindow
{
public:
    MainFrameWindow();
    virtual ~MainFrameWindow();

    bool Create(const xString& layoutName);
    void Show();  // also brings it to the foreground
    void Hide();
    void CenterOnMonitor();
    void Tick(float seconds);
};

// Null until start-up constructs the main frame; every user tests for null.
extern MainFrameWindow* GMainFrame;
