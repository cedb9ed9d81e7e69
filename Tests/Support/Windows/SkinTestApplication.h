#pragma once
// What the launcher has before it builds a skinned window, for the windows' test programs: the
// skin's graphics, its resource pack (the program carries it as resource 101) and the one native
// application.
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/UI/Windows/SkinGraphics.h"

#include <gtest/gtest.h>

inline void StartSkinTestApplication()
{
    ASSERT_TRUE(StartSkinGraphics());
    LoadResourcePack();
    ASSERT_GT(PackedFileCount(), 0u) << "the test program carries the skin's pack as resource 101";
    if (GApplication == nullptr)
        GApplication = new xApplication(GetModuleHandleW(nullptr));
}
