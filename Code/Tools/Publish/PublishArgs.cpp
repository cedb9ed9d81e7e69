/*
 * Parses one subcommand's options into an ordered list of name and text pairs, then answers
 * queries over that list. Parse walks the arguments from `first`. It accepts --help and -h
 * anywhere, splits --name=value, looks the name up in the spec table and, when no value is inline,
 * takes the next argument as the value. Has, Get, GetAll and Require scan the stored pairs in the
 * order they were given. ParseNumber is a separate strict decimal check.
 */
#include "Tools/Publish/PublishArgs.h"

#include <cstdlib>

bool CommandArgs::Parse(const xNarrowStringList& arguments, size_t first, const OptionSpec* specs, size_t specCount,
                        xNarrowString& error)
{
    for (size_t i = first; i < arguments.Size(); ++i) {
        const xNarrowString& argument = arguments[i];
        if (argument == xNarrowString("--help") || argument == xNarrowString("-h")) {
            Help_ = true;
            continue;
        }
        // Any word that is not an option is rejected, a bare "-x" other than "-h" included. A
        // value taken after "--name" has already been consumed at 157, so this check never sees
        // it.
        if (!argument.StartsWith(xNarrowString("--"))) {
            error = xNarrowString("unexpected argument \"") + argument + "\"";
            return false;
        }
        xNarrowString name = argument.Substring(2);
        xNarrowString text;
        bool inlineValue = false;
        // Only the first "=" splits the argument, so "--out=a=b" gives the name "out" and the text
        // "a=b".
        uint32_t equals = name.Find("=");
        if (equals != xNarrowString::NotFound) {
            text = name.Substring(equals + 1);
            name = name.Substring(0, equals);
            inlineValue = true;
        }
        const OptionSpec* spec = nullptr;
        // The loop does not stop at a match, so a name listed twice in the table resolves to its
        // last entry.
        for (size_t k = 0; k < specCount; ++k)
            if (name == xNarrowString(specs[k].Name))
                spec = &specs[k];
        if (!spec) {
            error = xNarrowString("unknown option --") + name;
            return false;
        }
        if (spec->TakesValue && !inlineValue) {
            if (i + 1 >= arguments.Size()) {
                error = xNarrowString("--") + name + " needs a value";
                return false;
            }
            // The next argument becomes the value even when it starts with "--". For example,
            // "--out --help" sets out to "--help" and does not ask for help.
            text = arguments[++i];
        } else if (!spec->TakesValue && inlineValue) {
            error = xNarrowString("--") + name + " takes no value";
            return false;
        }
        // Has sees only the pairs stored so far, so the second occurrence of a non-repeatable
        // option fails. The inline and the separate forms count alike.
        if (!spec->Repeatable && Has(spec->Name)) {
            error = xNarrowString("--") + name + " is given twice";
            return false;
        }
        // A flag is stored with an empty text.
        Values_.PushBack(Value{name, text});
    }
    return true;
}

bool CommandArgs::Has(const char* name) const
{
    for (const Value& value : Values_)
        if (value.Name == xNarrowString(name))
            return true;
    return false;
}

xNarrowString CommandArgs::Get(const char* name) const
{
    xNarrowString result;
    for (const Value& value : Values_)
        if (value.Name == xNarrowString(name))
            result = value.Text;
    return result;
}

xNarrowStringList CommandArgs::GetAll(const char* name) const
{
    xNarrowStringList result;
    for (const Value& value : Values_)
        if (value.Name == xNarrowString(name))
            result.PushBack(value.Text);
    return result;
}

bool CommandArgs::Require(const char* name, xNarrowString& value, xNarrowString& error) const
{
    value = Get(name);
    // A value given empty, such as "--out=", fails just like an absent option.
    if (value.IsEmpty()) {
        error = xNarrowString("--") + name + " is required";
        return false;
    }
    return true;
}

bool ParseNumber(const xNarrowString& text, unsigned long low, unsigned long high, unsigned long& number)
{
    char* end = nullptr;
    unsigned long value = std::strtoul(text.CStr(), &end, 10);
    // strtoul accepts leading blanks and a sign, and "-1" wraps to a huge value, so the first
    // character is checked here. Empty text leaves end pointing at the terminator, so IsEmpty is
    // needed as well. Text out of range comes back as ULONG_MAX and is refused whenever high is
    // below that.
    if (text.IsEmpty() || *end != '\0' || value < low || value > high || text[0] == '-' || text[0] == '+' ||
        text[0] == ' ')
        return false;
    number = value;
    return true;
}
