#pragma once
// Small text files of one record a line, "<kind> <value>" (the publisher's seals, the launcher's
// kept publish serials): split at each "\n", then at each line's first blank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RecordLine
{
    std::string Kind;
    std::string Value;      // after the first blank; empty when the line has none
    bool HasValue = false;  // the line has a blank
};

std::vector<RecordLine> ReadRecordLines(const std::string& text);

// A plain decimal number of 1 to 19 digits (so it always fits 64 bits), or false.
bool ReadDecimal(const std::string& text, uint64_t& out);
