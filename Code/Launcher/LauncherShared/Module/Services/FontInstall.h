#pragma once
// Installation of the font the game needs.

// Starts the font install thread when the font is missing; returns at once.
void StartFontInstall();
