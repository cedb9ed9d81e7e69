#pragma once
// The game container's messages: the game's reports (1214 to 1216) go to the host that made the
// container, then every message goes on to the container's own procedure. Each container carries
// its host as its subclass's data, so no container reaches another's host.
#include <windows.h>

class GameWindowHost;

void InstallGameMessageProcedure(HWND container, GameWindowHost& host);
void RemoveGameMessageProcedure(HWND container);
