// The launcher's resource pack: packs made by the publisher's writer are read back by name; packs
// that do not unpack, or whose tables point outside the unpacked bytes, leave the pack empty.
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePackFormat.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/ResourcePackWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using fixture::Bytes;

// Copies the bytes into a std::string so that EXPECT_EQ can compare and print them.
std::string Text(const ByteVector& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

// The skin's names in an unsorted order, one of them Traditional Chinese.
AlignedVector<ResourcePackFile> SkinFiles()
{
    AlignedVector<ResourcePackFile> files;
    files.PushBack(ResourcePackFile{u"top.png", Bytes("top")});
    files.PushBack(ResourcePackFile{u"MainFrame.xml", Bytes("<Skin><Window/></Skin>")});
    files.PushBack(ResourcePackFile{u"bg.png", Bytes("background")});
    files.PushBack(ResourcePackFile{u"按鈕.png", Bytes("button")});
    // A zero-length entry checks that an empty file can be stored and found again.
    files.PushBack(ResourcePackFile{u"empty.png", ByteVector()});
    return files;
}

// Packs an image with no filter (the false argument) and the pack dictionary size. A failed pack
// fails the test but still returns an empty vector.
ByteVector PackOf(const ByteVector& image)
{
    ByteVector pack;
    EXPECT_TRUE(Lzma86Pack(image.Data(), image.Size(), false, kResourcePackDictionary, pack));
    return pack;
}

// Builds the unpacked image of the five skin files. The damage cases below edit fields of this
// image before it is packed.
ByteVector SkinImage()
{
    AlignedVector<ResourcePackFile> files = SkinFiles();
    ByteVector image;
    xNarrowString error;
    EXPECT_TRUE(BuildResourcePackImage(files, image, error)) << error.CStr();
    return image;
}

// Writes value lowest byte first; 0x12345678 becomes the bytes 78 56 34 12. at + 4 must not exceed
// the image size.
void PutLe32(ByteVector& image, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = uint8_t(value >> (8 * i));
}

// Reads four bytes in host byte order. On a little-endian host this gives back what PutLe32 wrote.
uint32_t GetLe32(const ByteVector& image, size_t at)
{
    uint32_t value;
    std::memcpy(&value, image.Data() + at, 4);
    return value;
}

// The loaded pack is shared state: each load replaces it, and PackedFileCount, PackedFileName and
// FindPackedFile read whichever pack was loaded last.
bool Load(const ByteVector& pack)
{
    return LoadResourcePackFromBytes(pack.Data(), pack.Size());
}

}  // namespace

// Entries are sorted by name without regard to case, so bg.png comes first and the non-ASCII name
// is fifth. Lookup ignores case but needs the whole name, so a missing extension or a trailing
// blank finds nothing.
TEST(ResourcePack, FindsFilesByNameWithoutRegardToCaseAndExactLength)
{
    ASSERT_TRUE(Load(PackOf(SkinImage())));
    ASSERT_EQ(PackedFileCount(), 5u);
    EXPECT_TRUE(PackedFileName(0) == xString(u"bg.png"));
    EXPECT_TRUE(PackedFileName(4) == xString(u"按鈕.png"));

    ByteVector out;
    ASSERT_TRUE(FindPackedFile(xString(u"mainframe.xml"), out));
    EXPECT_EQ(Text(out), "<Skin><Window/></Skin>");
    ASSERT_TRUE(FindPackedFile(xString(u"BG.PNG"), out));
    EXPECT_EQ(Text(out), "background");
    ASSERT_TRUE(FindPackedFile(xString(u"按鈕.png"), out));
    EXPECT_EQ(Text(out), "button");
    ASSERT_TRUE(FindPackedFile(xString(u"empty.png"), out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(FindPackedFile(xString(u"MainFrame"), out));
    EXPECT_FALSE(FindPackedFile(xString(u"MainFrame.xml "), out));
    EXPECT_FALSE(FindPackedFile(xString(u"missing.png"), out));
}

// Loading the same pack twice must not double the entries, so the count stays 5.
TEST(ResourcePack, LoadingAgainRebuildsTheSameEntries)
{
    const ByteVector pack = PackOf(SkinImage());
    ASSERT_TRUE(Load(pack));
    ASSERT_TRUE(Load(pack));
    EXPECT_EQ(PackedFileCount(), 5u);
    ByteVector out;
    EXPECT_TRUE(FindPackedFile(xString(u"top.png"), out));
}

// Each case first loads a good pack and then a damaged one. The refused load must also drop the
// earlier pack, leaving no entries and no findable file.
TEST(ResourcePack, InvalidPacksLeaveItEmpty)
{
    struct Case
    {
        const char* Name;
        std::function<ByteVector(ByteVector image)> Damage;  // returns the pack to load
    };
    const Case cases[] = {
        {"not an Lzma86 stream", [](ByteVector) { return Bytes("not a pack"); }},
        {"cut short", [](ByteVector image) { ByteVector pack = PackOf(image); pack.Resize(pack.Size() / 2); return pack; }},
        {"header cut", [](ByteVector image) { image.Resize(20); return PackOf(image); }},
        {"no format mark", [](ByteVector image) { PutLe32(image, PackMarkAt, 0x12345678); return PackOf(image); }},
        {"count larger than the pack", [](ByteVector image) { PutLe32(image, PackCountAt, 0x40000000); return PackOf(image); }},
        {"name table outside", [](ByteVector image) { PutLe32(image, PackNameTableAt, uint32_t(image.Size())); return PackOf(image); }},
        {"name longer than the pack", [](ByteVector image) { PutLe32(image, 32, 0x7FFFFFFE); return PackOf(image); }},
        {"name of odd length", [](ByteVector image) { PutLe32(image, 32, 3); return PackOf(image); }},
        {"offset table outside", [](ByteVector image) { PutLe32(image, PackOffsetTableAt, 0xFFFFFFF0); return PackOf(image); }},
        {"size table outside", [](ByteVector image) { PutLe32(image, PackSizeTableAt, uint32_t(image.Size()) - 2); return PackOf(image); }},
        {"file past the end", [](ByteVector image) {
             // Reads where the size table starts, then sets the first file's size to the image
             // length, so that file reaches past the end.
             const uint32_t sizes = GetLe32(image, PackSizeTableAt);
             PutLe32(image, sizes, uint32_t(image.Size()));
             return PackOf(image);
         }},
        {"offset wraps around", [](ByteVector image) {
             // Sets the first offset to the largest 32-bit value, so that offset plus size wraps
             // around. The load must refuse it rather than accept the small wrapped sum.
             const uint32_t offsets = GetLe32(image, PackOffsetTableAt);
             PutLe32(image, offsets, 0xFFFFFFFF);
             return PackOf(image);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Load(PackOf(SkinImage())));
        EXPECT_FALSE(Load(c.Damage(SkinImage())));
        EXPECT_EQ(PackedFileCount(), 0u);
        ByteVector out;
        EXPECT_FALSE(FindPackedFile(xString(u"bg.png"), out));
    }
}

// The pack the build links into Korvane.exe (native build: the same pack, made by the same tool).
#ifdef KORVANE_RESOURCE_PACK
#include "Launcher/UI/Skin/SkinLayout.h"
#include "Launcher/UI/Widgets/SkinScale.h"

#include <fstream>
#include <iterator>

// Loads the pack the build produced and checks that its entries are sorted without regard to case,
// with known first and last names. It then collects every picture named by the skin layouts and
// the loading window, and checks each one at three art scales.
TEST(ShippedResourcePack, HoldsTheLayoutsAndEveryPictureTheyName)
{
    std::ifstream in(KORVANE_RESOURCE_PACK, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << KORVANE_RESOURCE_PACK;
    ASSERT_TRUE(LoadResourcePackFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const uint32_t count = PackedFileCount();
    ASSERT_GT(count, 3u);
    EXPECT_TRUE(PackedFileName(0) == xString(u"back01.png"));
    EXPECT_TRUE(PackedFileName(count - 1) == xString(u"top@2x.png"));
    for (uint32_t i = 1; i < count; ++i)
        EXPECT_LT(PackedFileName(i - 1).CompareNoCase(PackedFileName(i)), 0) << "sorted without regard to case";

    xNarrowStringList named;
    named.PushBack("loading_bar.png");  // the loading window's own pictures
    named.PushBack("loading_update_bg.png");
    for (const char* offer : {"retry", "back", "pause", "resume"})
        for (const char* state : {"01", "02", "03"})
            named.PushBack(xNarrowString(offer) + state + ".png");
    for (const char16_t* window : {u"SplashScreen", u"MainFrame", u"GameWindow", u"SpeedCap"}) {
        SkinLayout layout;
        ASSERT_TRUE(LoadSkinLayout(xString(window), xString(u"Korvane"), layout)) << Utf16ToUtf8(xString(window)).CStr();
        for (const SkinImageElement& image : layout.Images)
            named.PushBack(image.Path);
        for (const SkinButtonElement& button : layout.Buttons)
            for (const xNarrowString* picture : {&button.Normal, &button.Hover, &button.Click})
                if (!picture->IsEmpty())
                    named.PushBack(*picture);
    }
    for (const xNarrowString& name : named) {
        // Each name is looked up at scales of 10, 15 and 20 tenths. Every picture must be found
        // and be longer than 8 bytes.
        for (int32_t artTenths : {10, 15, 20}) {  // with the art for screens above 96 DPI
            const xNarrowString art = ScaledArtName(name, artTenths);
            ByteVector picture;
            EXPECT_TRUE(FindPackedFile(Utf8ToUtf16(art), picture)) << art.CStr();
            EXPECT_GT(picture.Size(), 8u) << art.CStr();
        }
    }
}
#endif
