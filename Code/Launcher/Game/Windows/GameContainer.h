#pragma once
// The game container's window procedure: the game messages go to the host, then every message
// goes on to the container's previous procedure.
#include <windows.h>

// Subclasses the container (once: a container that already has it keeps its previous one).
void InstallGameMessageProcedure(HWND container);
