#pragma once
// The window probe's command line: a command word, positional values and --options, plus the
// number forms its commands accept (window handles, message numbers, parameters).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct ProbeArguments
{
    std::vector<std::string> Positional;
    std::map<std::string, std::string> Values;  // --name value
    std::set<std::string> Flags;                // --name

    bool Has(const std::string& flag) const { return Flags.count(flag) != 0; }
    const std::string* Value(const std::string& name) const;
};

// Splits arguments into positional values and the known options. False (with a reason in
// error) for an unknown option or an option without its value.
bool ParseProbeArguments(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions, ProbeArguments& out, std::string& error);

// Decimal or 0x hexadecimal, with an optional leading minus; the whole text must be the number.
bool ParseInteger(const std::string& text, int64_t& value);
// Seconds as a decimal number (for example 2 or 0.5); not negative.
bool ParseSeconds(const std::string& text, double& seconds);
// A window message: a number, a name such as WM_CLOSE, or a name plus an offset (WM_USER+190).
bool ParseMessageNumber(const std::string& text, uint32_t& message);
// A dialog button by its answer name (ok, cancel, abort, retry, ignore, yes, no, close, help,
// tryagain, continue): its command id (IDOK ... IDCONTINUE).
bool ParseDialogButton(const std::string& name, int& id);
