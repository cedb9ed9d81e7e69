#pragma once
// What the player is told when the game cannot be started.
#include "Engine/Common/Desktop.h"

enum class GameStartProblem : int
{
    Refused,  // the executable's signature is missing, broken or not the publisher's
    Failed,   // no client folder, the file cannot be opened, or the process was not created
};

// An error message box titled with the product's name.
void NotifyGameStartProblem(Desktop& desktop, GameStartProblem problem);
