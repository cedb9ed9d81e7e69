#include "Launcher/LauncherShared/Module/Package/XmlNesting.h"

#include <cstring>

// The scan follows the reader's own grammar (rapidxml, default options) closely enough never to
// count fewer levels than it descends: where the reader would stop with an error, the scan
// stops too, since nothing after that point is read.
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsElementNameUnit(char c)
{
    return c && !IsBlank(c) && c != '/' && c != '>' && c != '?';
}

bool IsAttributeNameUnit(char c)
{
    return IsElementNameUnit(c) && c != '!' && c != '<' && c != '=';
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Past the first occurrence of `end`; null when there is none.
const char* SkipPast(const char* text, const char* end)
{
    const char* found = std::strstr(text, end);
    return found ? found + std::strlen(end) : nullptr;
}

// The rest of "<!DOCTYPE ...>": a "[...]" part (which may nest) can hold ">".
const char* SkipDoctype(const char* p)
{
    for (; *p != '>'; ++p) {
        if (*p == '[') {
            int depth = 1;
            while (depth > 0) {
                ++p;
                if (!*p)
                    return nullptr;
                depth += *p == '[' ? 1 : *p == ']' ? -1 : 0;
            }
        } else if (!*p) {
            return nullptr;
        }
    }
    return p + 1;
}

// The rest of a start tag after "<": its name, attributes (name, "=", quoted value), then ">"
// (the element has contents: `opens`) or "/>".
const char* SkipStartTag(const char* p, bool& opens)
{
    const char* name = p;
    while (IsElementNameUnit(*p))
        ++p;
    if (p == name)
        return nullptr;
    for (;;) {
        p = SkipBlanks(p);
        if (!IsAttributeNameUnit(*p))
            break;
        while (IsAttributeNameUnit(*p))
            ++p;
        p = SkipBlanks(p);
        if (*p != '=')
            return nullptr;
        p = SkipBlanks(p + 1);
        if (*p != '"' && *p != '\'')
            return nullptr;
        const char* close = std::strchr(p + 1, *p);
        if (!close)
            return nullptr;
        p = close + 1;
    }
    opens = *p == '>';
    if (opens)
        return p + 1;
    return p[0] == '/' && p[1] == '>' ? p + 2 : nullptr;
}

// The rest of an end tag after "</": a name, blanks, ">".
const char* SkipEndTag(const char* p)
{
    while (IsElementNameUnit(*p))
        ++p;
    p = SkipBlanks(p);
    return *p == '>' ? p + 1 : nullptr;
}

}  // namespace

bool XmlNestsDeeperThan(const char* text, uint32_t limit)
{
    uint32_t depth = 0;
    const char* p = text;
    while (p && *p) {
        if (*p != '<') {
            ++p;  // text, which ends at the next "<"
        } else if (p[1] == '/') {
            depth -= depth > 0;
            p = SkipEndTag(p + 2);
        } else if (p[1] == '?') {
            p = SkipPast(p + 2, "?>");
        } else if (StartsWith(p, "<!--")) {
            p = SkipPast(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = SkipPast(p + 9, "]]>");
        } else if (StartsWith(p, "<!DOCTYPE") && IsBlank(p[9])) {
            p = SkipDoctype(p + 9);
        } else if (p[1] == '!') {
            p = SkipPast(p + 2, ">");
        } else {
            bool opens = false;
            p = SkipStartTag(p + 1, opens);
            if (p && opens && ++depth > limit)
                return true;
        }
    }
    return false;
}
