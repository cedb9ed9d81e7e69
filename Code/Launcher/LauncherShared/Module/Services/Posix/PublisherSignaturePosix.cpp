#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"

// The native build has no Authenticode trust API: it starts no executables, so it refuses all.
bool VerifyPublisherSignature(const xString& /*path*/, const PublisherIdentity& /*pinned*/, xNarrowString& whyNot)
{
    whyNot = "signature checks need Windows";
    return false;
}
