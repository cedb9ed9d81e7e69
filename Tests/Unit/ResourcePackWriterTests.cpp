// The resource pack the publisher builds for the launcher's executable: its layout read back
// byte by byte, and names the launcher could not tell apart refused.
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Support/PackageFixture.h"
#include "Support/PublishFixture.h"
#include "Tools/Publishing/ResourcePackWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixture;

namespace {

// Five names that differ in case and script go in unsorted; the unpacked image must list them
// sorted with letter case ignored, each name pointing at its own bytes.
TEST(PublishResourcePack, LayoutReadsBackSortedWithoutRegardToCase)
{
    AlignedVector<ResourcePackFile> files;
    const char16_t chinese[] = {u'\u76AE', u'\u819A', u'.', u'p', u'n', u'g', 0};  // 皮膚.png
    files.PushBack(ResourcePackFile{u"top.png", Bytes(RepetitiveText(100))});
    files.PushBack(ResourcePackFile{u"MainFrame.xml", Bytes("<Window/>")});
    files.PushBack(ResourcePackFile{u"bg.png", Bytes(RandomBytes(64, 4))});
    files.PushBack(ResourcePackFile{chinese, Bytes("img")});
    // An empty file: its size entries are 0, and the byte comparison below covers nothing.
    files.PushBack(ResourcePackFile{u"Close.png", ByteVector()});
    // A copy kept apart from whatever the builder does to its argument, so each read-back name is
    // matched to the bytes it was given.
    AlignedVector<ResourcePackFile> original = files;

    ByteVector pack;
    xNarrowString error;
    ASSERT_TRUE(BuildResourcePack(files, pack, error)) << error.CStr();
    ASSERT_GE(pack.Size(), kLzma86HeaderSize);
    EXPECT_EQ(pack[0], 0);
    EXPECT_EQ(pack[1], 0x5D);
    uint32_t dictionary;
    std::memcpy(&dictionary, pack.Data() + 2, 4);
    // After the first two bytes the header holds the dictionary size, here 4 << 20, that is 4 MiB.
    EXPECT_EQ(dictionary, 4u << 20);

    ByteVector image;
    ASSERT_TRUE(Lzma86Unpack(pack.Data(), pack.Size(), image));
    // Reads a 32-bit word of the unpacked image at a byte offset, in host byte order.
    auto word = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, image.Data() + at, 4);
        return value;
    };
    EXPECT_EQ(word(0), 0x00010345u);
    EXPECT_EQ(word(4), 0u);
    ASSERT_EQ(word(8), 5u);
    EXPECT_EQ(word(12), 32u);
    // Case-blind order is bg, Close, MainFrame, top; the two CJK code units sort after every ASCII
    // letter.
    const xString expectedOrder[] = {u"bg.png", u"Close.png", u"MainFrame.xml", u"top.png", chinese};
    size_t at = word(12);
    for (uint32_t i = 0; i < 5; ++i) {
        // Each name is a byte length followed by UTF-16 little-endian code units; bg.png has 6
        // units, so its length is 12 and the next name starts at 32 + 4 + 12 = 48.
        uint32_t length = word(at);
        xString name;
        for (uint32_t k = 0; k < length; k += 2)
            name.Append(char16_t(image[at + 4 + k] | image[at + 5 + k] << 8));
        at += 4 + length;
        EXPECT_TRUE(name == expectedOrder[i]) << i;
        const ResourcePackFile* source = nullptr;
        for (const ResourcePackFile& file : original)
            if (file.Name == name)
                source = &file;
        ASSERT_NE(source, nullptr);
        // Entry i of a table sits 4 * i bytes past that table's start, and the header holds the
        // starts at 16 (offsets), 20 (sizes) and 24 (sizes again).
        uint32_t offset = word(word(16) + 4 * i), size = word(word(20) + 4 * i);
        EXPECT_EQ(word(word(24) + 4 * i), size) << "second size table";
        // Summed in 64 bits so that a large offset plus size cannot wrap around below the image's
        // end.
        ASSERT_LE(uint64_t(offset) + size, image.Size());
        EXPECT_TRUE(SameBytes(source->Bytes, image.Data() + offset, size));
    }
    EXPECT_EQ(word(16), at) << "the offset table follows the names";
    // The second size table is five 4-byte words, so the data begins 20 bytes after its start.
    EXPECT_EQ(word(28), word(24) + 20) << "data follows the tables";
    EXPECT_EQ(word(word(16)), word(28)) << "the first file starts the data";

    AlignedVector<ResourcePackEntryView> entries;
    ASSERT_TRUE(ReadResourcePackImage(image, entries, error)) << error.CStr();
    EXPECT_EQ(entries.Size(), 5u);
}

TEST(PublishResourcePack, RefusesNamesEqualWithoutRegardToCase)
{
    AlignedVector<ResourcePackFile> files;
    files.PushBack(ResourcePackFile{u"bg.png", Bytes("1")});
    files.PushBack(ResourcePackFile{u"BG.PNG", Bytes("2")});
    ByteVector pack;
    xNarrowString error;
    EXPECT_FALSE(BuildResourcePack(files, pack, error));
    EXPECT_FALSE(error.IsEmpty());
}

}  // namespace
