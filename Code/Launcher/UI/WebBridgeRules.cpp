/*
 * Decides, without a browser, whether a page may call the launcher and how its calls are read.
 * ReadOrigin reduces an http or https address to a lower-cased scheme, host and port, and refuses
 * anything outside a strict character set. IsPortalPage compares two such origins, and
 * JudgeWebCaller builds on it. CheckWebArgument and LoggableText vet and shorten page text, and
 * the remaining functions split a call's list, or a test call's text, into its parts.
 */
#include "Launcher/UI/WebBridgeRules.h"

namespace {

// Two addresses are the same origin only when all three fields are equal, which is why the default
// port is filled in when none is written.
struct Origin
{
    xString Scheme;  // lower case
    xString Host;    // lower case
    uint32_t Port = 0;
};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Scheme, host and port of an http or https address; false for anything it cannot vouch for.
bool ReadOrigin(const xString& url, Origin& origin)
{
    const xString separator(u"://");
    const uint32_t schemeEnd = url.Find(separator);
    // A missing "://", or an empty scheme as in "://host", is refused.
    if (schemeEnd == xString::NotFound || schemeEnd == 0)
        return false;
    origin.Scheme = url.Substring(0, schemeEnd);
    ToLowerInPlace(origin.Scheme);
    if (origin.Scheme == xString(u"http"))
        origin.Port = 80;
    else if (origin.Scheme == xString(u"https"))
        origin.Port = 443;
    else
        return false;
    const uint32_t hostStart = schemeEnd + separator.Length();
    uint32_t end = hostStart;
    // The authority runs to the first '/', '?' or '#'. On the way, the scan refuses spaces,
    // controls and any non-ASCII unit.
    while (end < url.Length() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#') {
        const char16_t c = url[end];
        // "user@host" names another host than it seems to; a backslash ends the host for some
        // browsers and not for others.
        if (c == u'@' || c == u'\\' || c < 0x21 || c > 0x7E)
            return false;
        ++end;
    }
    xString authority = url.Substring(hostStart, end - hostStart);
    // The last colon is used. Hosts allow no colons, so anything before it that is not a plain
    // host fails the character check below.
    const uint32_t colon = authority.FindLast(u':');
    if (colon != xString::NotFound) {
        const xString digits = authority.Substring(colon + 1);
        // More than five digits is refused before the sum is built, so the sum cannot overflow;
        // "99999" passes this test but fails the range test.
        if (digits.IsEmpty() || digits.Length() > 5)
            return false;
        uint32_t port = 0;
        for (uint32_t i = 0; i < digits.Length(); ++i) {
            if (digits[i] < u'0' || digits[i] > u'9')
                return false;
            // Example: ":8443" builds 8, 84, 844, then 8443.
            port = port * 10 + uint32_t(digits[i] - u'0');
        }
        if (port == 0 || port > 65535)
            return false;
        origin.Port = port;
        authority = authority.Substring(0, colon);
    }
    if (authority.IsEmpty())
        return false;
    for (uint32_t i = 0; i < authority.Length(); ++i) {
        const char16_t c = authority[i];
        if (!(IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;  // bracketed IPv6 and other forms are not portal hosts
    }
    ToLowerInPlace(authority);
    origin.Host = authority;
    return true;
}

}  // namespace

bool IsPortalPage(const xString& pageUrl, const xNarrowString& portalServer)
{
    Origin page, portal;
    // An unreadable portal setting makes every page a non-portal page.
    if (!ReadOrigin(pageUrl, page) || !ReadOrigin(Utf8ToUtf16(portalServer), portal))
        return false;
    return page.Scheme == portal.Scheme && page.Host == portal.Host && page.Port == portal.Port;
}

WebCallerVerdict JudgeWebCaller(const xString& callerDocument, const xNarrowString& portalServer)
{
    if (callerDocument.IsEmpty())
        return WebCallerVerdict::Unknown;
    return IsPortalPage(callerDocument, portalServer) ? WebCallerVerdict::Portal : WebCallerVerdict::OtherOrigin;
}

WebArgumentVerdict CheckWebArgument(const xString& text)
{
    if (text.Length() > kWebCallMaxArgumentLength)
        return WebArgumentVerdict::TooLong;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        // Refuses C0 and C1 control characters, tab and line breaks included.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return WebArgumentVerdict::Strange;
        // A high surrogate must be followed by a low one, and the pair is then skipped together. A
        // low surrogate on its own, or a high one at the end, is Strange.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.Length() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return WebArgumentVerdict::Strange;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return WebArgumentVerdict::Strange;
        }
    }
    return WebArgumentVerdict::Accepted;
}

const char* WebArgumentVerdictText(WebArgumentVerdict verdict)
{
    switch (verdict) {
    case WebArgumentVerdict::Accepted:
        return "accepted";
    case WebArgumentVerdict::TooLong:
        return "too long";
    case WebArgumentVerdict::Strange:
        return "control characters or broken UTF-16";
    }
    return "?";
}

xNarrowString LoggableText(const xString& text, uint32_t maxUnits)
{
    // Example: a 10-unit text with maxUnits 4 keeps its first 4 units, with controls turned into
    // '?', and ends in "...".
    xString shown = text.Length() > maxUnits ? text.Substring(0, maxUnits) : text;
    for (uint32_t i = 0; i < shown.Length(); ++i)
        if (shown[i] < 0x20 || (shown[i] >= 0x7F && shown[i] <= 0x9F))
            shown[i] = u'?';
    xNarrowString narrow = Utf16ToUtf8(shown);
    if (text.Length() > maxUnits)
        narrow += "...";
    return narrow;
}

WebInvokeRequest ReadWebInvoke(const xStringList& list)
{
    WebInvokeRequest request;
    if (list.IsEmpty())
        return request;
    request.Handled = true;
    request.Command = list[0];
    // Only a list of exactly two items carries an argument. With three or more items, Argument
    // stays empty while Command is still item 0 and Handled is true.
    if (list.Size() == 2)
        request.Argument = list[1];
    request.IsLogin = request.Command.CompareNoCase(xString(u"login")) == 0;
    return request;
}

bool ReadBridgeTestCall(const xString& text, xString& pageAddress, xStringList& scriptArguments)
{
    xStringList lines;
    text.Split(xString(u"\n"), lines);
    if (lines.IsEmpty() || lines[0].IsEmpty())
        return false;
    pageAddress = lines[0];
    scriptArguments.Clear();
    // Every later line becomes an argument in order, so "addr\na\nb" gives the script arguments a
    // and b.
    for (size_t i = 1; i < lines.Size(); ++i)
        scriptArguments.PushBack(lines[i]);
    return true;
}

bool BridgeTestCallsAllowed(const xNarrowString& setting)
{
    return setting == xNarrowString("on");
}
