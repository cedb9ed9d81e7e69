/*
 * Turns the login service's answer into client arguments of the form "key:value,key:value" and
 * looks values up in them. NormaliseTokenAnswer runs its checks in a fixed order. Before each test
 * it sets the fault that test would report, so an early return carries the stage that failed.
 * ClientArgumentValue does the key lookups, both for the final sid and uid check and for other
 * callers.
 */
#include "Launcher/LauncherShared/Module/Services/TokenAnswer.h"

namespace {

xNarrowString ReplaceEach(xNarrowString text, const char* const (*passes)[2], size_t count)
{
    for (size_t i = 0; i < count; ++i)
        text = text.ReplaceAll(xNarrowString(passes[i][0]), xNarrowString(passes[i][1]));
    return text;
}

// A line end (or spaces) after the answer is how many services end a body; it is not part of
// the last value.
xNarrowString WithoutTrailingLineEnd(const xNarrowString& text)
{
    uint32_t length = text.Length();
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ' ||
                          text[length - 1] == '\t'))
        --length;
    return text.Substring(0, length);
}

bool HasControlText(const xNarrowString& text)
{
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const unsigned char unit = static_cast<unsigned char>(text[i]);
        if (unit < 0x20 || unit == 0x7F)
            return true;
    }
    return false;
}

}  // namespace

xNarrowString ClientArgumentValue(const xNarrowString& arguments, const char* key,
                                  void (*seen)(const xNarrowString& value))
{
    static const char* const passes[][2] = {{"{", ""}, {"}", ""}, {"\"", ""}, {"=", ":"}, {"&", ","}};
    // The trailing "," ends the last item. The passes turn "sid=5&uid=7" into "sid:5,uid:7,", and
    // braces and quotes vanish, so JSON-like text reads the same.
    const xNarrowString text = ReplaceEach(arguments + ",", passes, sizeof(passes) / sizeof(passes[0]));
    xNarrowStringList items;
    text.Split(xNarrowString(","), items);
    xNarrowString value;
    for (const xNarrowString& item : items) {
        xNarrowStringList parts;
        item.Split(xNarrowString(":"), parts);
        // Keys compare without case. Every match calls seen, and the last match is the one
        // returned.
        if (parts.Size() == 2 && parts[0].CompareNoCase(xNarrowString(key)) == 0) {
            value = parts[1];
            if (seen)
                seen(value);
        }
    }
    return value;
}

TokenAnswer NormaliseTokenAnswer(const xNarrowString& answer, const xNarrowString& adminHost)
{
    TokenAnswer result;
    const xNarrowString text = WithoutTrailingLineEnd(answer);
    if (text.IsEmpty())
        return result;
    // "error" is searched case-sensitively anywhere in the answer, before any other test.
    result.Fault = TokenAnswerFault::Error;
    if (text.Find("error") != xNarrowString::NotFound)
        return result;
    result.Fault = TokenAnswerFault::NoQuery;
    const uint32_t query = text.Find("?");
    if (query == xNarrowString::NotFound)
        return result;
    result.Fault = TokenAnswerFault::ControlText;
    // The whole answer is checked, the part before "?" included. Tabs count as control characters.
    if (HasControlText(text))
        return result;

    static const char* const passes[][2] = {
        {"{", ""}, {"}", ""}, {"\\", ""}, {"\"", ""}, {"{", ""}, {"}", ""}, {"\"", ""}, {"=", ":"}, {"&", ","},
    };
    const xNarrowString joined = text + "&pid=188&admin_url=" + adminHost;
    const xNarrowString arguments =
        ReplaceEach(joined.Substring(query + 1), passes, sizeof(passes) / sizeof(passes[0]));
    result.Fault = TokenAnswerFault::NoLogin;
    // Both ids must be present and non-empty for the answer to count as a login.
    if (ClientArgumentValue(arguments, "sid").IsEmpty() || ClientArgumentValue(arguments, "uid").IsEmpty())
        return result;
    result.Fault = TokenAnswerFault::None;
    result.Arguments = arguments;
    return result;
}

const char* DescribeTokenAnswerFault(TokenAnswerFault fault)
{
    switch (fault) {
    case TokenAnswerFault::None: return "none";
    case TokenAnswerFault::Empty: return "no answer";
    case TokenAnswerFault::Error: return "the answer reports an error";
    case TokenAnswerFault::NoQuery: return "the answer holds no login query";
    case TokenAnswerFault::ControlText: return "the answer holds control characters";
    case TokenAnswerFault::NoLogin: return "the answer names no server id and account id";
    }
    return "unknown";
}
