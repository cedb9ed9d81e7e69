/*
 * Trades a command-line key for login arguments. It takes a short token from the key and refuses
 * unless the token-login address is https and the admin server address parses. It then sends the
 * percent-encoded token, normalises the answer against the admin host and adds the client version
 * that the admin server's version file gives. Each refusal logs a warning through Refuse and
 * returns empty text. Logged addresses and answers have the token masked.
 */
#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"

#include "Engine/Common/SecretMask.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Services/ServerVersionFile.h"
#include "Launcher/LauncherShared/Module/Services/TokenAnswer.h"
#include "Launcher/LauncherShared/Module/Services/WebText.h"

xNarrowString LoginToken;

namespace {

constexpr uint32_t TokenBytes = 6;

bool IsContinuationByte(char unit)
{
    return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
}

void Refuse(const char* reason)
{
    LogMessage(LogLevelWarning, "autologin refused: %s", reason);
}

}  // namespace

xNarrowString LoginTokenOfKey(const xString& key)
{
    const xNarrowString utf8 = Utf16ToUtf8(key);
    // A key of 6 UTF-8 bytes or fewer becomes the token whole.
    if (utf8.Length() <= TokenBytes)
        return utf8;
    uint32_t length = TokenBytes;
    // Steps back from byte 6 while it continues a character, so the cut falls at a character's
    // start. For "abcde€", byte 6 lies inside "€" (bytes 5 to 7), so the length becomes 5 and the
    // token is "abcde".
    while (length > 0 && IsContinuationByte(utf8[length]))
        --length;
    return utf8.Substring(0, length);
}

xString RunAutoLogin(const xString& key, const AutoLoginSettings& settings)
{
    // Length counts UTF-16 units, not bytes: six "é" pass this check but give a token of three
    // characters, which is 6 bytes.
    if (key.Length() < TokenBytes) {
        Refuse("the key is shorter than 6 characters");
        return xString();
    }
    // Set before the address checks, so LoginToken holds the token even when a refusal follows and
    // nothing is sent.
    LoginToken = LoginTokenOfKey(key);
    HttpUrl tokenService;
    const std::string tokenUrl(settings.TokenLoginUrl.Begin(), settings.TokenLoginUrl.End());
    if (!SplitHttpUrl(tokenUrl, tokenService) || !tokenService.Secure) {
        // The key would travel in clear: nothing is sent.
        Refuse("the token-login address is not an https address; the key is not sent");
        return xString();
    }
    HttpUrl admin;  // its host alone is the value of "admin_url"
    if (!SplitHttpUrl(std::string(settings.AdminServer.Begin(), settings.AdminServer.End()), admin)) {
        Refuse("the admin server address is not an http address");
        return xString();
    }

    // The token goes into the query as data: characters such as "&" or "#" must not change the
    // request.
    const xNarrowString sentToken = PercentEncode(LoginToken);
    const xNarrowString url = settings.TokenLoginUrl + sentToken;
    KLOG("Autokey Gets %s", MaskSecretIn(url, sentToken).CStr());

    const xNarrowString answer = WebGetText(url);
    // The answer is masked against the token in its raw, unencoded form.
    const xNarrowString loggedAnswer = EscapeControlText(MaskSecretIn(answer, LoginToken));
    KLOG("token return : %s", loggedAnswer.CStr());

    const TokenAnswer normalised = NormaliseTokenAnswer(answer, xNarrowString(admin.Host.c_str()));
    // Empty and error answers get only the refusal line; other faults also log the masked answer.
    if (normalised.Fault != TokenAnswerFault::Empty && normalised.Fault != TokenAnswerFault::Error)
        KLOG("autologin: %s\n", loggedAnswer.CStr());
    if (normalised.Fault != TokenAnswerFault::None) {
        Refuse(DescribeTokenAnswerFault(normalised.Fault));
        return xString();
    }
    xNarrowString arguments = normalised.Arguments;
    KLOG("autologin: formated: %s", MaskSecretIn(arguments, LoginToken).CStr());

    const xNarrowString version = QueryServerClientVersion(arguments, settings.AdminServer + "/version.js");
    KLOG("cversion = %s", version.CStr());
    // Without a version from the admin server, the arguments go out with no "cversion" field.
    if (!version.IsEmpty())
        arguments += ",cversion:" + version;
    return Utf8ToUtf16(arguments);
}
