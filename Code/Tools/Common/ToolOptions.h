#pragma once
// The options of a tool or of one of its commands: "--name value", "--name=value" and flags;
// "--help" or "-h" asks for the help text; anything else is an error.
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>
#include <iterator>  // std::size for the option tables

struct OptionSpec
{
    const char* Name;   // without the leading "--"
    bool TakesValue;
    bool Repeatable;    // a repeated option keeps every value; otherwise a repetition is an error
    bool Required;      // "--name is required" when absent or empty
};

// The kinds of option, for the tools' option tables.
constexpr OptionSpec RequiredValue(const char* name) { return OptionSpec{name, true, false, true}; }
constexpr OptionSpec OptionalValue(const char* name) { return OptionSpec{name, true, false, false}; }
constexpr OptionSpec RepeatableValue(const char* name) { return OptionSpec{name, true, true, false}; }
constexpr OptionSpec Flag(const char* name) { return OptionSpec{name, false, false, false}; }

class ToolOptions
{
public:
    // Parses `arguments`; false with a message on an unknown, repeated or incomplete option.
    bool Parse(const xNarrowStringList& arguments, const OptionSpec* specs, size_t specCount, xNarrowString& error);
    // False with "--name is required" for the first required option that is absent or empty.
    bool HasRequired(const OptionSpec* specs, size_t specCount, xNarrowString& error) const;

    bool Has(const char* name) const;
    xNarrowString Get(const char* name) const;       // the last value; empty when absent
    xNarrowStringList GetAll(const char* name) const;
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

// A plain decimal number from low to high (digits only: no sign, blanks or other characters).
bool ParseNumber(const xNarrowString& text, uint64_t low, uint64_t high, uint64_t& number);
