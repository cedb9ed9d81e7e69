#pragma once
// Small text files of one record a line: the lines themselves, and "<kind> <value>" records
// (the publisher's seals, the launcher's kept publish serials) split at each line's first blank.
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

// The text's lines, split at each "\n" (kept as they are otherwise, a "\r" included). A last
// "\n" ends the last line: it does not start an empty one; an empty text has no lines.
std::vector<std::string> SplitLines(const std::string& text);

std::vector<RecordLine> ReadRecordLines(const std::string& text);

// A plain decimal number of 1 to 19 digits (so it always fits 64 bits), or false.
bool ReadDecimal(const std::string& text, uint64_t& out);
