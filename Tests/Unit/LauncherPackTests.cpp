// The launcher tells the player it is damaged instead of running without a window: a pack that
// did not load, or lacks a layout of the main frame, the loading window or the game window, is
// not usable.
#include "Launcher/Core/LauncherPack.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePackFormat.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/ResourcePackWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

bool LoadPackOf(std::initializer_list<const char16_t*> names)
{
    AlignedVector<ResourcePackFile> files;
    for (const char16_t* name : names)
        files.PushBack(ResourcePackFile{name, fixture::Bytes("<Skin><Window/></Skin>")});
    ByteVector image, pack;
    xNarrowString error;
    EXPECT_TRUE(BuildResourcePackImage(files, image, error)) << error.CStr();
    EXPECT_TRUE(Lzma86Pack(image.Data(), image.Size(), false, kResourcePackDictionary, pack));
    return LoadResourcePackFromBytes(pack.Data(), pack.Size());
}

}  // namespace

TEST(LauncherPack, UsableOnlyWithEveryWindowsLayout)
{
    ASSERT_TRUE(LoadPackOf({u"MainFrame.xml", u"SplashScreen.xml", u"GameWindow.xml", u"bg.png"}));
    EXPECT_TRUE(LauncherPackUsable());

    ASSERT_TRUE(LoadPackOf({u"MainFrame.xml", u"GameWindow.xml", u"bg.png"}));
    EXPECT_FALSE(LauncherPackUsable()) << "no loading window layout";

    const ByteVector damaged = fixture::Bytes("not a pack");
    EXPECT_FALSE(LoadResourcePackFromBytes(damaged.Data(), damaged.Size()));
    EXPECT_FALSE(LauncherPackUsable()) << "a damaged pack";
}
