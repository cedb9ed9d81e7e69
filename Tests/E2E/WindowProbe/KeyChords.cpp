#include "KeyChords.h"

#include "ProbeArguments.h"

#include <cctype>

namespace
{
struct NamedKey
{
    const char* Name;
    uint16_t Code;
};
// Virtual-key codes of the Windows keyboard (WinUser.h values).
const NamedKey kKeys[] = {
    {"backspace", 0x08}, {"tab", 0x09},       {"enter", 0x0D},    {"return", 0x0D},
    {"shift", 0x10},     {"ctrl", 0x11},      {"control", 0x11},  {"alt", 0x12},
    {"menu", 0x12},      {"pause", 0x13},     {"capslock", 0x14}, {"escape", 0x1B},
    {"esc", 0x1B},       {"space", 0x20},     {"pageup", 0x21},   {"pagedown", 0x22},
    {"end", 0x23},       {"home", 0x24},      {"left", 0x25},     {"up", 0x26},
    {"right", 0x27},     {"down", 0x28},      {"insert", 0x2D},   {"delete", 0x2E},
    {"lwin", 0x5B},      {"rwin", 0x5C},      {"lshift", 0xA0},   {"rshift", 0xA1},
    {"lctrl", 0xA2},     {"rctrl", 0xA3},     {"lalt", 0xA4},     {"ralt", 0xA5},
};

bool ParseKeyName(std::string name, uint16_t& code)
{
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // One letter or digit is that key ("7" is the digit key, not virtual-key code 7).
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    {
        code = uint16_t(std::toupper(static_cast<unsigned char>(name[0])));  // 'A'..'Z', '0'..'9'
        return true;
    }
    int64_t number = 0;
    if (ParseInteger(name, number))
    {
        if (number <= 0 || number > 0xFE)
            return false;
        code = uint16_t(number);
        return true;
    }
    if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1])))
    {
        int64_t index = 0;
        if (!ParseInteger(name.substr(1), index) || index < 1 || index > 24)
            return false;
        code = uint16_t(0x70 + index - 1);  // F1 is 0x70
        return true;
    }
    for (const NamedKey& key : kKeys)
        if (name == key.Name)
        {
            code = key.Code;
            return true;
        }
    return false;
}
}  // namespace

bool ParseKeyChord(const std::string& chord, std::vector<uint16_t>& virtualKeys)
{
    virtualKeys.clear();
    size_t start = 0;
    while (true)
    {
        const size_t plus = chord.find('+', start);
        const std::string part = chord.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        uint16_t code = 0;
        if (part.empty() || !ParseKeyName(part, code))
            return false;
        virtualKeys.push_back(code);
        if (plus == std::string::npos)
            return true;
        start = plus + 1;
    }
}
