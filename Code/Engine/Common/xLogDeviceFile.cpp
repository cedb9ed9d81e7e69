// The file device: one file per category, each line written whole and flushed at once, so
// lines of different threads never mix and a terminated process loses nothing.
#include "Engine/Common/xLogDevices.h"

#include <cstring>
#include <memory>

namespace {

constexpr uint32_t CategoryCount = 6;

void WriteLine(std::FILE* file, const char* line, size_t length)
{
    std::fwrite(line, 1, length, file);
    std::fflush(file);
}

}  // namespace

const char* LogCategorySuffix(uint32_t category)
{
    static const char* const suffixes[CategoryCount] = {"", "_fs", "_rd", "_phy", "_ui", "_user"};
    return category < CategoryCount ? suffixes[category] : nullptr;
}

xLogDeviceFile::xLogDeviceFile(const xString& name, uint8_t singleFile, uint8_t disabled)
    : xLogDevice(name), SingleFile(singleFile), Disabled(disabled)
{
}

xLogDeviceFile::~xLogDeviceFile()
{
    for (auto entry = Files.begin(); entry != Files.end(); ++entry)
        std::fclose(entry->Value);
}

void xLogDeviceFile::OpenFiles()
{
    if (Disabled)
        return;
    for (uint32_t category = 0; category < CategoryCount; ++category) {
        OpenCategoryFile(category);
        if (SingleFile)
            break;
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
    auto main = category != 0 ? files.Find(0) : files.End();
    if (own == files.End() && main == files.End())
        return;

    // One buffer per line so each file receives it in a single write.
    size_t prefixLength = std::strlen(prefix);
    size_t messageLength = std::strlen(message);
    size_t length = prefixLength + messageLength;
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
