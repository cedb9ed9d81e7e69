#pragma once
// Receives the application's input callbacks and forwards them to the skin window that owns the
// native window.

class LauncherMessageHandler
{
public:
    virtual ~LauncherMessageHandler();
};
