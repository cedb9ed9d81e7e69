// The file device: one file per category, each line written whole and flushed at once, so
// lines of different threads never mix and a terminated process loses nothing.
#include "Engine/Common/xLogDevices.h"

#include <cstring>
#include <memory>

namespace {

// Six categories, indices 0 to 5, matching the suffix table; OpenFiles and IsLogFileOf loop over
// this count.
constexpr uint32_t CategoryCount = 6;

void WriteLine(std::FILE* file, const char* line, size_t length)
{
    // Each line goes out in one fwrite and is flushed straight away, so nothing stays in the stdio
    // buffer if the process dies.
    std::fwrite(line, 1, length, file);
    std::fflush(file);
}

}  // namespace

const char* LogCategorySuffix(uint32_t category)
{
    static const char* const suffixes[CategoryCount] = {"", "_fs", "_rd", "_phy", "_ui", "_user"};
    // Any category of 6 or more gets null, so callers must keep to 0-5 or check for null.
    return category < CategoryCount ? suffixes[category] : nullptr;
}

xString LogInstanceBase(const xString& base, uint32_t instance)
{
    // Instance 0 keeps the base as it is and instance n adds n - 1, so instance 1 gives "Game0"
    // and instance 5 gives "Game4".
    return instance == 0 ? base : base + Utf8ToUtf16(xNarrowString::Printf("%u", instance - 1));
}

bool IsLogFileOf(const xString& fileName, const xString& baseName)
{
    if (baseName.IsEmpty() || fileName.Length() < baseName.Length() ||
        fileName.Substring(0, baseName.Length()).CompareNoCase(baseName) != 0)
        return false;
    uint32_t at = baseName.Length();
    // Skips the instance digits after the base. For "Game12_fs.txt" with base "Game", the scan
    // starts at 4, passes "12", and the rest "_fs.txt" matches category 1.
    while (at < fileName.Length() && fileName[at] >= u'0' && fileName[at] <= u'9')
        ++at;
    const xString rest = fileName.Substring(at);
    for (uint32_t category = 0; category < CategoryCount; ++category)
        if (rest.CompareNoCase(Utf8ToUtf16(xNarrowString(LogCategorySuffix(category))) + u".txt") == 0)
            return true;
    return false;
}

xLogDeviceFile::xLogDeviceFile(const xString& name, uint8_t singleFile, uint8_t disabled, const xString& fallback)
    : xLogDevice(name), SingleFile(singleFile), Disabled(disabled), Fallback(fallback)
{
}

xLogDeviceFile::~xLogDeviceFile()
{
    // Closes every file that was opened, the main file and each category file.
    for (auto entry = Files.begin(); entry != Files.end(); ++entry)
        std::fclose(entry->Value);
}

void xLogDeviceFile::OpenFiles()
{
    if (Disabled)
        return;
    // The main file picks the base; the category files follow it.
    for (const xString& base : {Name, Fallback}) {
        // Fallback is tried only while no main file exists, so a main file opened under Name makes
        // it skip Fallback.
        if (base.IsEmpty() || Files.Contains(0))
            continue;
        // Stops at the first instance that opens and tries at most kLogInstanceLimit names per
        // base.
        for (uint32_t instance = 0; instance < kLogInstanceLimit && !Files.Contains(0); ++instance) {
            const xString candidate = LogInstanceBase(base, instance);
            if (std::FILE* file = OpenLogFile(candidate + u".txt")) {
                Files.Insert(0, file);
                // Name takes the instance base, so the category files opened next carry the same
                // instance number as the main file.
                Name = candidate;
            }
        }
    }
    for (uint32_t category = 1; category < CategoryCount; ++category) {
        if (SingleFile)
            break;
        // A category file that fails to open is left out of Files, and its lines then reach only
        // the main file.
        OpenCategoryFile(category);
    }
}

void xLogDeviceFile::OpenCategoryFile(uint32_t category)
{
    if (Files.Contains(category))
        return;
    xString path = Name + Utf8ToUtf16(xNarrowString(LogCategorySuffix(category))) + u".txt";
    if (std::FILE* file = OpenLogFile(path))
        Files.Insert(category, file);
}

void xLogDeviceFile::Serialize(const char* prefix, int32_t, int32_t category, uint32_t, uint32_t,
                               const char* message)
{
    if (Disabled)
        return;
    const auto& files = Files;  // lookups only: safe from many threads at once
    auto own = files.Find(uint32_t(category));
    // Category 0 lines go to the main file once. Any other category is copied into the main file
    // as well, and a category with no file of its own still reaches the main file.
    auto main = category != 0 ? files.Find(0) : files.End();
    if (own == files.End() && main == files.End())
        return;

    // One buffer per line so each file receives it in a single write.
    size_t prefixLength = std::strlen(prefix);
    size_t messageLength = std::strlen(message);
    size_t length = prefixLength + messageLength;
    // Lines up to 2176 bytes fit on the stack and longer ones use a heap block of exactly that
    // length. No terminator is added because WriteLine gets the length.
    char inline_[2048 + 128];
    std::unique_ptr<char[]> heap;
    char* line = inline_;
    if (length > sizeof inline_) {
        heap.reset(new char[length]);
        line = heap.get();
    }
    std::memcpy(line, prefix, prefixLength);
    std::memcpy(line + prefixLength, message, messageLength);

    if (own != files.End())
        WriteLine(own->Value, line, length);
    if (main != files.End())
        WriteLine(main->Value, line, length);
}
