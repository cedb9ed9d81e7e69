#include "Launcher/LauncherShared/Module/Services/LauncherProcess.h"

// The native build runs no launcher copies: the tools and tests never start one.
uint32_t StartLauncherProcess(const xString& /*executable*/, const xString& /*arguments*/,
                              const xString& /*currentDirectory*/)
{
    return 0;
}

uint32_t StartSignedLauncherProcess(const xString& /*executable*/, const xString& /*arguments*/,
                                    const PublisherIdentity& /*publisher*/, xNarrowString& whyNot)
{
    whyNot = "starting programs needs Windows";
    return 0;
}
