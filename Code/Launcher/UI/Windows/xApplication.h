#pragma once
// The native-window application: window class, message routing, modifier keys.

class LauncherMessageHandler;

class xApplication
{
public:
    explicit xApplication(void* instance);
    virtual ~xApplication();

    void SetMessageHandler(LauncherMessageHandler* handler) { MessageHandler = handler; }
    // Per-frame input processing, called by the frame loop after the message queue is drained.
    void PollModifierKeys();
    void ProcessDeferredMessages();

    void* Instance = nullptr;
    LauncherMessageHandler* MessageHandler = nullptr;
};

// Null until start-up creates the application.
extern xApplication* GApplication;
