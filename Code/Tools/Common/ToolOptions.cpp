/*
 * Turns a tool's argument list into name/value pairs checked against an option table, then answers
 * lookups by name. Parse walks the arguments once, matches each "--name" or "--name=value" through
 * FindSpec and appends a Value in argument order. HasRequired, Has, Get and GetAll afterwards scan
 * that list. ParseNumber separately checks a value's text as a bounded decimal.
 */
#include "Tools/Common/ToolOptions.h"

namespace {

// Linear search by exact name; null when the table lacks the name, which Parse reports as an
// unknown option.
const OptionSpec* FindSpec(const xNarrowString& name, const OptionSpec* specs, size_t specCount)
{
    for (size_t k = 0; k < specCount; ++k)
        if (name == xNarrowString(specs[k].Name))
            return &specs[k];
    return nullptr;
}

}  // namespace

bool ToolOptions::Parse(const xNarrowStringList& arguments, const OptionSpec* specs, size_t specCount,
                        xNarrowString& error)
{
    for (size_t i = 0; i < arguments.Size(); ++i) {
        const xNarrowString& argument = arguments[i];
        // Help is recorded and parsing continues, so later arguments are still checked.
        if (argument == xNarrowString("--help") || argument == xNarrowString("-h")) {
            Help_ = true;
            continue;
        }
        if (!argument.StartsWith(xNarrowString("--"))) {
            error = xNarrowString("unexpected argument \"") + argument + "\"";
            return false;
        }
        xNarrowString name = argument.Substring(2);
        xNarrowString text;
        bool inlineValue = false;
        // Only the first "=" splits: "--name=a=b" gives the name "name" and the value "a=b".
        uint32_t equals = name.Find("=");
        if (equals != xNarrowString::NotFound) {
            text = name.Substring(equals + 1);
            name = name.Substring(0, equals);
            inlineValue = true;
        }
        const OptionSpec* spec = FindSpec(name, specs, specCount);
        if (!spec) {
            error = xNarrowString("unknown option --") + name;
            return false;
        }
        if (spec->TakesValue && !inlineValue) {
            if (i + 1 >= arguments.Size()) {
                error = xNarrowString("--") + name + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like: "--out --xx" sets
            // out to "--xx".
            text = arguments[++i];
        } else if (!spec->TakesValue && inlineValue) {
            error = xNarrowString("--") + name + " takes no value";
            return false;
        }
        // Checked before the push, so Has sees only earlier occurrences; a second "--version"
        // fails here.
        if (!spec->Repeatable && Has(spec->Name)) {
            error = xNarrowString("--") + name + " is given twice";
            return false;
        }
        Values_.PushBack(Value{name, text});
    }
    return true;
}

bool ToolOptions::HasRequired(const OptionSpec* specs, size_t specCount, xNarrowString& error) const
{
    for (size_t k = 0; k < specCount; ++k) {
        // Because this goes through Get, "--source=" with an empty value counts as absent.
        if (specs[k].Required && Get(specs[k].Name).IsEmpty()) {
            error = xNarrowString("--") + specs[k].Name + " is required";
            return false;
        }
    }
    return true;
}

bool ToolOptions::Has(const char* name) const
{
    for (const Value& value : Values_)
        if (value.Name == xNarrowString(name))
            return true;
    return false;
}

xNarrowString ToolOptions::Get(const char* name) const
{
    xNarrowString result;
    for (const Value& value : Values_)
        if (value.Name == xNarrowString(name))
            result = value.Text;
    return result;
}

xNarrowStringList ToolOptions::GetAll(const char* name) const
{
    xNarrowStringList result;
    for (const Value& value : Values_)
        if (value.Name == xNarrowString(name))
            result.PushBack(value.Text);
    return result;
}

bool ParseNumber(const xNarrowString& text, uint64_t low, uint64_t high, uint64_t& number)
{
    if (text.IsEmpty())
        return false;
    uint64_t value = 0;
    for (const char* p = text.Begin(); p != text.End(); ++p) {
        // The bound keeps value*10+digit within uint64_t: with value 1844674407370955161, the
        // digit 5 passes (reaching UINT64_MAX) and the digit 6 fails.
        if (*p < '0' || *p > '9' || value > (UINT64_MAX - uint64_t(*p - '0')) / 10)
            return false;
        value = value * 10 + uint64_t(*p - '0');
    }
    if (value < low || value > high)
        return false;
    number = value;
    return true;
}
