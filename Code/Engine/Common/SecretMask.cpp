#include "Engine/Common/SecretMask.h"

xNarrowString MaskSecret(const xNarrowString& secret)
{
    return xNarrowString::Printf("****(%u)", unsigned(secret.Length()));
}

xNarrowString MaskSecretIn(const xNarrowString& text, const xNarrowString& secret)
{
    if (secret.IsEmpty())
        return text;
    return text.ReplaceAll(secret, MaskSecret(secret));
}
