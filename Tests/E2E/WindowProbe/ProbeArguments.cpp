#include "ProbeArguments.h"

#include <cctype>
#include <cstdlib>

const std::string* ProbeArguments::Value(const std::string& name) const
{
    auto found = Values.find(name);
    return found == Values.end() ? nullptr : &found->second;
}

bool ParseProbeArguments(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions, ProbeArguments& out, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& word = arguments[i];
        // "-5" is a value (a negative parameter), "--name" an option.
        if (word.size() < 3 || word.compare(0, 2, "--") != 0)
        {
            out.Positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        if (flagOptions.count(name))
            out.Flags.insert(name);
        else if (valueOptions.count(name))
        {
            if (i + 1 >= arguments.size())
            {
                error = "option " + word + " needs a value";
                return false;
            }
            out.Values[name] = arguments[++i];
        }
        else
        {
            error = "unknown option " + word;
            return false;
        }
    }
    return true;
}

bool ParseInteger(const std::string& text, int64_t& value)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        at = 1;
    int base = 10;
    if (text.size() > at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
    {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return false;
    uint64_t magnitude = 0;
    for (; at < text.size(); ++at)
    {
        const unsigned char c = text[at];
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        if (magnitude > (UINT64_MAX - uint64_t(digit)) / uint64_t(base))
            return false;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
    }
    if (negative && magnitude > uint64_t(INT64_MAX) + 1)
        return false;
    // Handles and parameters are pointer-sized: the full unsigned 64-bit range is accepted too and
    // keeps its bits (two's complement).
    value = int64_t(negative ? 0 - magnitude : magnitude);
    return true;
}

bool ParseSeconds(const std::string& text, double& seconds)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && seconds >= 0 && seconds < 1e6;
}

namespace
{
struct NamedMessage
{
    const char* Name;
    uint32_t Number;
};
const NamedMessage kMessages[] = {
    {"WM_NULL", 0x0000},        {"WM_CLOSE", 0x0010},       {"WM_QUIT", 0x0012},
    {"WM_KEYDOWN", 0x0100},     {"WM_KEYUP", 0x0101},       {"WM_CHAR", 0x0102},
    {"WM_SYSKEYDOWN", 0x0104},  {"WM_SYSKEYUP", 0x0105},    {"WM_COMMAND", 0x0111},
    {"WM_SYSCOMMAND", 0x0112},  {"WM_TIMER", 0x0113},       {"WM_MOUSEMOVE", 0x0200},
    {"WM_LBUTTONDOWN", 0x0201}, {"WM_LBUTTONUP", 0x0202},   {"WM_LBUTTONDBLCLK", 0x0203},
    {"WM_RBUTTONDOWN", 0x0204}, {"WM_RBUTTONUP", 0x0205},   {"WM_NCLBUTTONDBLCLK", 0x00A3},
    {"WM_HOTKEY", 0x0312},      {"WM_USER", 0x0400},        {"WM_APP", 0x8000},
};
}  // namespace

bool ParseMessageNumber(const std::string& text, uint32_t& message)
{
    int64_t number = 0;
    if (ParseInteger(text, number))
    {
        if (number < 0 || number > 0xFFFFFFFF)
            return false;
        message = uint32_t(number);
        return true;
    }
    const size_t plus = text.find('+');
    std::string name = text.substr(0, plus);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    int64_t offset = 0;
    if (plus != std::string::npos && (!ParseInteger(text.substr(plus + 1), offset) || offset < 0 || offset > 0xFFFF))
        return false;
    for (const NamedMessage& known : kMessages)
        if (name == known.Name)
        {
            message = known.Number + uint32_t(offset);
            return true;
        }
    return false;
}

bool ParseDialogButton(const std::string& name, int& id)
{
    static const char* const kNames[] = {"ok", "cancel", "abort", "retry", "ignore", "yes",
                                         "no", "close", "help", "tryagain", "continue"};
    for (int i = 0; i < int(sizeof kNames / sizeof kNames[0]); ++i)
        if (name == kNames[i])
        {
            id = i + 1;  // IDOK is 1, IDCONTINUE 11, in this order
            return true;
        }
    return false;
}
