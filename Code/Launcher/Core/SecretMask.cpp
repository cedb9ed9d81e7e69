/*
 * Shows a secret only as four asterisks and its length: "abc" gives ****(3).
 */
#include "Launcher/Core/SecretMask.h"

xNarrowString MaskSecret(const xNarrowString& secret)
{
    return xNarrowString::Printf("****(%u)", unsigned(secret.Length()));
}
