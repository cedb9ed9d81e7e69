/*
 * Supplies the base handler's answers. The key, mouse, cursor, size, activation and laptop-mode
 * events return false. ShouldProcessUserInput, OnHotKey, BeginReshaping, OnWindowAction,
 * OnRawMessage and OnUnknownWindowMessage return true. The void events do nothing, except
 * GetSizeLimits, which resets the limits.
 */
#include "Engine/Common/Windows/xMessageHandler.h"

xMessageHandler::~xMessageHandler() = default;

// By default, user input is processed for every window.
bool xMessageHandler::ShouldProcessUserInput(xAppWindow*) { return true; }
bool xMessageHandler::OnHotKey(xAppWindow*, int32_t, LPARAM) { return true; }
bool xMessageHandler::OnKeyChar(char16_t, bool) { return false; }
bool xMessageHandler::OnKeyDown(uint32_t, uint32_t, bool) { return false; }
bool xMessageHandler::OnKeyUp(uint32_t, uint32_t, bool) { return false; }
bool xMessageHandler::OnMouseDown(xAppWindow*, xMouseButton, float, float) { return false; }
bool xMessageHandler::OnMouseUp(xAppWindow*, xMouseButton, float, float) { return false; }
bool xMessageHandler::OnMouseDoubleClick(xAppWindow*, xMouseButton, float, float) { return false; }
bool xMessageHandler::OnMouseWheel(float, float, float) { return false; }
bool xMessageHandler::OnMouseMove(xAppWindow*) { return false; }
bool xMessageHandler::OnCursorSet() { return false; }
bool xMessageHandler::OnSizeChanged(xAppWindow*, int32_t, int32_t, bool) { return false; }
void xMessageHandler::OnPaint(xAppWindow*) {}
// The limits are overwritten with a default-constructed xSizeLimits, whatever the caller passed
// in.
void xMessageHandler::GetSizeLimits(xSizeLimits& limits, xAppWindow*) { limits = xSizeLimits(); }
void xMessageHandler::OnSizingWindow(xAppWindow*) {}
bool xMessageHandler::BeginReshaping(xAppWindow*) { return true; }
void xMessageHandler::FinishedReshaping(xAppWindow*) {}
void xMessageHandler::OnMovedWindow(xAppWindow*, int32_t, int32_t) {}
bool xMessageHandler::OnWindowActivationChanged(xAppWindow*, xActivation) { return false; }
bool xMessageHandler::OnApplicationActivationChanged(bool) { return false; }
bool xMessageHandler::OnConvertibleLaptopModeChanged() { return false; }
// Without an override, every point is reported as outside the window.
xWindowZone xMessageHandler::GetWindowZoneForPoint(xAppWindow*, int32_t, int32_t) { return xWindowZone::NotInWindow; }
void xMessageHandler::OnWindowClose(xAppWindow*) {}
// True for each action, so the base handler never refuses a maximize, restore or non-client click.
bool xMessageHandler::OnWindowAction(xAppWindow*, xWindowAction) { return true; }
bool xMessageHandler::OnRawMessage(xAppWindow*, UINT, WPARAM, LPARAM) { return true; }
bool xMessageHandler::OnUnknownWindowMessage(HWND, UINT, WPARAM, LPARAM) { return true; }
