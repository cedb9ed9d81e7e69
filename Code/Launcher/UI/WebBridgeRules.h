#pragma once
// The login page bridge's decisions that need no browser: whose pages may call the launcher,
// which argument texts are taken, and what the main frame does with a call.
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>

// Limits on one call from the page. The login text is a few dozen characters; anything near
// these limits is not a login.
inline constexpr size_t kWebCallMaxArguments = 16;
inline constexpr size_t kWebCallMaxArgumentLength = 2048;  // UTF-16 units

// True when `pageUrl` is a page of the portal `portalServer` ("http://host[:port]", the
// deployment setting): the same scheme (http or https), host (ignoring letter case) and port
// (80 and 443 when not written). Addresses with user information ("user@host"), backslashes or
// other schemes are never the portal's.
bool IsPortalPage(const xString& pageUrl, const xNarrowString& portalServer);

// Who may call: the document that makes the call (a frame's own, not the top-level page) must
// be the portal's. An empty address is a caller that could not be identified.
enum class WebCallerVerdict : int32_t
{
    Portal,
    Unknown,
    OtherOrigin,
};
WebCallerVerdict JudgeWebCaller(const xString& callerDocument, const xNarrowString& portalServer);

enum class WebArgumentVerdict : int32_t
{
    Accepted,
    TooLong,   // over kWebCallMaxArgumentLength units
    Strange,   // control characters (line breaks included) or broken UTF-16
};
WebArgumentVerdict CheckWebArgument(const xString& text);
const char* WebArgumentVerdictText(WebArgumentVerdict verdict);

// Outside text made safe for one log line: control characters become "?", and the text is cut
// after `maxUnits` units (with "...").
xNarrowString LoggableText(const xString& text, uint32_t maxUnits);

// What the main frame does with a call's list (item 0 the command, item 1 the argument text).
struct WebInvokeRequest
{
    bool Handled = false;  // false for an empty list: nothing, not even a log line
    xString Command;
    xString Argument;      // item 1 when the list has exactly two items, else empty
    bool IsLogin = false;  // the command is "login" in any letter case
};
WebInvokeRequest ReadWebInvoke(const xStringList& list);

// Test calls of the local deployment (never the product's): the window probe hands the page host
// "page address\nfirst argument\n...\nlast argument" (the script's order), which the host
// passes to its window.external as the browser would, claiming that page as the caller. False
// for text without an address line.
inline constexpr uintptr_t kBridgeTestCallMarker = 0x4B574542;  // dwData of the WM_COPYDATA
bool ReadBridgeTestCall(const xString& text, xString& pageAddress, xStringList& scriptArguments);
// Whether the deployment setting allows such calls ("on"; anything else refuses them).
bool BridgeTestCallsAllowed(const xNarrowString& setting);
