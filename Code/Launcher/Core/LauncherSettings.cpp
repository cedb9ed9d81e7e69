#include "Launcher/Core/LauncherSettings.h"

#include "Engine/Common/FileSystem.h"

#include <memory>

namespace {

const char kSpeedCapName[] = "DownloadSpeedCap=";
// Reads stop at this many bytes; text past it is not seen by ParseSpeedCap.
constexpr uint32_t kMaxFileBytes = 4096;

// The file's lines; "\r\n" and "\n" both end one.
xNarrowStringList SplitLines(const xNarrowString& text)
{
    xNarrowStringList lines;
    const char* start = text.Begin();
    for (const char* at = text.Begin(); at != text.End(); ++at) {
        if (*at != '\n')
            continue;
        // Drops only a '\r' right before the '\n', so "a\r\nb" gives "a" and "b"; a '\r' elsewhere
        // stays in the line.
        const char* end = (at > start && at[-1] == '\r') ? at - 1 : at;
        lines.PushBack(xNarrowString(start, end));
        start = at + 1;
    }
    // A last line without a line end is kept, but a trailing "\n" adds no empty line: "a\n" gives
    // one line.
    if (start != text.End())
        lines.PushBack(xNarrowString(start, text.End()));
    return lines;
}

xString SettingsPath()
{
    return LauncherFolder() + u"Setting.ini";
}

}  // namespace

xNarrowString SettingsLine(const xNarrowString& text, uint32_t index)
{
    const xNarrowStringList lines = SplitLines(text);
    // An index past the last line reads as an empty line, the same as a line that is present but
    // blank.
    return index < lines.Size() ? lines[index] : xNarrowString();
}

xNarrowString ReplaceSettingsLine(const xNarrowString& text, uint32_t index, const xNarrowString& line)
{
    xNarrowStringList lines = SplitLines(text);
    while (lines.Size() <= index)
        lines.PushBack(xNarrowString());
    lines[index] = line;
    while (lines.Size() > 1 && lines[lines.Size() - 1].IsEmpty())
        lines.Erase(lines.Size() - 1);
    xNarrowString joined;
    for (size_t i = 0; i < lines.Size(); ++i) {
        if (i > 0)
            joined.Append("\r\n");
        joined.Append(lines[i]);
    }
    return joined;
}

uint64_t ParseSpeedCap(const xNarrowString& text)
{
    const xNarrowString line = SettingsLine(text, kSpeedCapLine);
    const xNarrowString name(kSpeedCapName);
    // A line holding only "DownloadSpeedCap=" with no digits counts as no cap, as does any other
    // prefix.
    if (!line.StartsWith(name) || line.Length() == name.Length())
        return 0;
    uint64_t value = 0;
    for (const char* at = line.Begin() + name.Length(); at != line.End(); ++at) {
        if (*at < '0' || *at > '9')
            return 0;
        const uint64_t digit = uint64_t(*at - '0');
        // Checked before multiplying. With value 1844674407370955161, digit 6 exceeds the bound
        // (UINT64_MAX - 6) / 10 = 1844674407370955160 and is refused. Digit 5 passes and gives
        // exactly UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10)
            return 0;  // beyond 64 bits: refused rather than wrapped
        value = value * 10 + digit;
    }
    return value;
}

xNarrowString WithSpeedCap(const xNarrowString& text, uint64_t bytesPerSecond)
{
    xNarrowString base = text;
    // An empty first line, whether missing or blank, gets "0,0", so the file never begins with an
    // empty line above the cap.
    if (SettingsLine(base, 0).IsEmpty())
        base = ReplaceSettingsLine(base, 0, xNarrowString("0,0"));
    return ReplaceSettingsLine(base, kSpeedCapLine,
                               xNarrowString(kSpeedCapName) + xNarrowString::Printf("%llu", (unsigned long long)bytesPerSecond));
}

xNarrowString ReadSettingsFile()
{
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenRead(SettingsPath(), true));
    // A missing or empty file reads as empty text, which ParseSpeedCap takes as no cap.
    if (file == nullptr)
        return xNarrowString();
    const int64_t size = file->Size();
    if (size <= 0)
        return xNarrowString();
    xNarrowString text;
    text.Resize(uint32_t(size < kMaxFileBytes ? size : kMaxFileBytes));
    // A failed read gives empty text rather than a partly filled buffer.
    if (!file->Read(text.Data(), text.Length()))
        return xNarrowString();
    return text;
}

bool WriteSettingsFile(const xNarrowString& text)
{
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenWrite(SettingsPath(), false, 0));
    if (file == nullptr)
        return false;
    // Empty text writes nothing. Close runs even after a failed write, and the result needs both
    // to succeed.
    const bool written = text.IsEmpty() || file->Write(text.CStr(), text.Length());
    return file->Close() && written;
}
