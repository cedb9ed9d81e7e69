/*
 * Splits small line-based text into lines and into kind/value records, and reads bounded decimal
 * numbers; ReadRecordLines builds on SplitLines, so the same line rules hold for both.
 */
#include "Launcher/LauncherShared/Module/Package/RecordLines.h"

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Stepping past the "\n" means a text ending in "\n" stops the loop instead of adding an
        // empty line, while "a\n\nb" still gives "a", "" and "b".
        start = end + 1;
    }
    return lines;
}

std::vector<RecordLine> ReadRecordLines(const std::string& text)
{
    std::vector<RecordLine> lines;
    for (const std::string& line : SplitLines(text)) {
        RecordLine record;
        const size_t blank = line.find(' ');
        record.Kind = line.substr(0, blank);
        // "seal " gives Kind "seal" with HasValue true and an empty Value; "seal" alone gives
        // HasValue false.
        record.HasValue = blank != std::string::npos;
        if (record.HasValue)
            record.Value = line.substr(blank + 1);
        lines.push_back(std::move(record));
    }
    return lines;
}

bool ReadDecimal(const std::string& text, uint64_t& out)
{
    // At most 19 digits: 9999999999999999999 is below 2^64 (about 1.8e19), so the loop needs no
    // overflow check.
    if (text.empty() || text.size() > 19)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}
