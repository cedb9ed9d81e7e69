#include "Launcher/LauncherShared/Module/Services/LauncherProcess.h"

// The native build runs no launcher copies: the tools and tests never start one.
uint32_t StartLauncherProcess(const xString& /*executable*/, const xString& /*arguments*/,
                              const xString& /*currentDirectory*/)
{
    return 0;
}

bool CheckLauncherFile(const xString& /*executable*/, const PublisherIdentity& /*publisher*/, uint32_t /*version*/,
                       xNarrowString& whyNot)
{
    whyNot = "checking a launcher needs Windows";
    return false;
}

uint32_t StartSignedLauncherProcess(const xString& /*executable*/, const xString& /*arguments*/,
                                    const PublisherIdentity& /*publisher*/, uint32_t /*version*/,
                                    xNarrowString& whyNot)
{
    whyNot = "starting programs needs Windows";
    return 0;
}
