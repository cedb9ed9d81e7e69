#pragma once
// What the player is told when the game cannot be started, behind a replaceable function so that
// tests can record it instead of answering a message box.
enum class GameStartProblem : int
{
    Refused,  // the executable's signature is missing, broken or not the publisher's
    Failed,   // no client folder, the file cannot be opened, or the process was not created
};

using GameStartNotifier = void (*)(GameStartProblem problem);
GameStartNotifier SetGameStartNotifier(GameStartNotifier notifier);  // null: the system message box
void NotifyGameStartProblem(GameStartProblem problem);
