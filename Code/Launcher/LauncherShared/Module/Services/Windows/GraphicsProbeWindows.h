#pragma once
// The graphics probe process: the launcher started with the probe's arguments (see
// GraphicsProbeReport.h) runs this instead of its ordinary start and ends with its result.

// Asks Direct3D 9 (adapter, shader model, video memory from WMI, format checks) and, when asked,
// whether a Direct3D 11 device can be made; writes the findings to standard output. Returns the
// process's exit code.
int RunGraphicsProbe(bool direct3d11);
