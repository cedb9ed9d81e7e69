#pragma once
// Options of one subcommand: "--name value", "--name=value" and flags; anything else is an error.
#include "Engine/Common/xString.h"

#include <cstddef>

struct OptionSpec
{
    const char* Name;   // without the leading "--"
    bool TakesValue;
    bool Repeatable;
};

class CommandArgs
{
public:
    // Parses arguments[first..]; false with a message on an unknown, repeated or incomplete option.
    bool Parse(const xNarrowStringList& arguments, size_t first, const OptionSpec* specs, size_t specCount,
               xNarrowString& error);
    bool Has(const char* name) const;
    xNarrowString Get(const char* name) const;       // the last value; empty when absent
    xNarrowStringList GetAll(const char* name) const;
    // Fails with "--name is required" when the option is absent or empty.
    bool Require(const char* name, xNarrowString& value, xNarrowString& error) const;
    bool WantsHelp() const { return Help_; }

private:
    struct Value
    {
        xNarrowString Name;
        xNarrowString Text;
    };
    AlignedVector<Value> Values_;
    bool Help_ = false;
};

// A plain decimal number from low to high (no sign, blanks or other characters).
bool ParseNumber(const xNarrowString& text, unsigned long low, unsigned long high, unsigned long& number);
