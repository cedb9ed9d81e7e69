/*
 * Looks up each of the three window layouts in the linked resource pack; any one missing or empty
 * makes the pack unusable.
 */
#include "Launcher/Core/LauncherPack.h"

#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"

bool LauncherPackUsable()
{
    const char16_t* layouts[] = {u"MainFrame.xml", u"SplashScreen.xml", u"GameWindow.xml"};
    ByteVector layout;
    for (const char16_t* name : layouts)
        if (!FindPackedFile(xString(name), layout) || layout.Size() == 0)
            return false;
    return true;
}
