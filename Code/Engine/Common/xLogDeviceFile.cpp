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
    for (auto& entry : Files)
        std::fclose(entry.second);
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
    if (Files.count(category) != 0)
        return;
    xString path = Name + Utf8ToUtf16(xNarrowString(LogCategorySuffix(category))) + u".txt";
    if (std::FILE* file = OpenLogFile(path))
        Files[category] = file;
}

void xLogDeviceFile::Serialize(const char* prefix, int32_t, int32_t category, uint32_t, uint32_t,
                               const char* message)
{
    if (Disabled)
        return;
    auto own = Files.find(uint32_t(category));
    auto main = category != 0 ? Files.find(0) : Files.end();
    if (own == Files.end() && main == Files.end())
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

    if (own != Files.end())
        WriteLine(own->second, line, length);
    if (main != Files.end())
        WriteLine(main->second, line, length);
}
