#pragma once
// How the main frame reaches the game window host, which lives in the game layer above this one:
// that layer installs these hooks; without them the main frame hosts nothing.
struct GameHostHooks
{
    void (*Tick)(float seconds) = nullptr;  // every pass of the frame loop, while a host exists
    void (*ToggleGameWindow)() = nullptr;   // a tray click: hide or show the game
    bool (*IsHosting)() = nullptr;          // whether a game window host exists
};
GameHostHooks SetGameHostHooks(const GameHostHooks& hooks);  // returns the previous ones
const GameHostHooks& GetGameHostHooks();
