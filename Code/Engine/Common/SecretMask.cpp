/*
 * Masks secrets inside log text and escapes or detects control characters, so outside values stay
 * on one log line.
 */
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

xNarrowString EscapeControlText(const xNarrowString& text)
{
    xNarrowString escaped;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        // Unsigned, so UTF-8 bytes of 0x80 and above pass through unchanged instead of comparing
        // as negative and being escaped.
        const unsigned char unit = static_cast<unsigned char>(text[i]);
        if (unit == '\r')
            escaped.Append("\\r");
        else if (unit == '\n')
            escaped.Append("\\n");
        else if (unit == '\t')
            escaped.Append("\\t");
        else if (unit < 0x20 || unit == 0x7F)
            escaped.AppendFormat("\\x%02X", unsigned(unit));
        else
            escaped.Append(char(unit));
    }
    return escaped;
}

bool HoldsControlCharacters(const xString& text)
{
    for (uint32_t i = 0; i < text.Length(); ++i)
        if (text[i] < 0x20 || (text[i] >= 0x7F && text[i] <= 0x9F))
            return true;
    return false;
}
