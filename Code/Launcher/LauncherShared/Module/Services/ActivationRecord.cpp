#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"

#include "Engine/Common/SecretMask.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xJobs.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"
#include "Launcher/LauncherShared/Module/Services/Md5.h"
#include "Launcher/LauncherShared/Module/Services/WebText.h"

#include <chrono>

namespace {

class ActivationRecordJob : public Job
{
public:
    ActivationRecordJob(const ActivationLogin& login, const xNarrowString& url) : Login_(login), Url_(url) {}
    void Run() override { PostActivationRecord(Login_, Url_); }

private:
    const ActivationLogin Login_;
    const xNarrowString Url_;
};

xString UpperAscii(xString text)
{
    for (uint32_t i = 0; i < text.Length(); ++i) {
        if (text[i] >= u'a' && text[i] <= u'z')
            text[i] = char16_t(text[i] - u'a' + u'A');
    }
    return text;
}

xString FormValue(const xString& value)
{
    return Utf8ToUtf16(PercentEncode(Utf16ToUtf8(value)));
}

// The one job system of the process (the engine context's, made on first use).
JobManager* JobSystem()
{
    if (GEngineContext) {
        if (!GEngineContext->JobManager)
            CreateJobSystem();
        return GEngineContext->JobManager;
    }
    static JobManager* const own = CreateJobSystem();
    return own;
}

}  // namespace

xNarrowString FormActivationRecordBody(const ActivationLogin& login, const xString& macAddress, int64_t unixMilliseconds)
{
    const xString mac = UpperAscii(macAddress);
    const xString time = Utf8ToUtf16(xNarrowString::Printf("%lld", static_cast<long long>(unixMilliseconds)));
    const xString hash = Utf8ToUtf16(Md5Hex(Utf16ToUtf8(mac + login.Uid + login.PromoteCode + time + login.Token)));
    xString query(u"uid={$UID}&promotecode={$PCODE}&ip=&mac={$MAC}&time={$TIME}&token={$TOKEN}&hash={$HASH}");
    // Values come from the login answer: encoded, so that none can add or change a field (the
    // endpoint decodes them before it checks the hash).
    query = query.ReplaceAll(u"{$UID}", FormValue(login.Uid));
    query = query.ReplaceAll(u"{$PCODE}", FormValue(login.PromoteCode));
    query = query.ReplaceAll(u"{$MAC}", mac);
    query = query.ReplaceAll(u"{$TIME}", time);
    query = query.ReplaceAll(u"{$TOKEN}", FormValue(login.Token));
    query = query.ReplaceAll(u"{$HASH}", hash);
    return Utf16ToUtf8(query);
}

int64_t CurrentUnixMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void PostActivationRecord(const ActivationLogin& login, const xNarrowString& statisticsUrl)
{
    ActivationLogin sent = login;
    if (!sent.Token.IsEmpty() && !IsSecureAddress(statisticsUrl)) {
        // The token (and the hash over it, which gives it away to an offline search) never
        // travels in clear: the record goes without it.
        LogMessage(LogLevelWarning, "activation record: %s is not an https address; the token is left out",
                   statisticsUrl.CStr());
        sent.Token = xString();
    }
    const xNarrowString body = FormActivationRecordBody(sent, MacAddressText(), CurrentUnixMilliseconds());
    const xNarrowString answer = WebPostText(statisticsUrl, body);
    const xNarrowString token = Utf16ToUtf8(login.Token);
    KLOG("POST: %s?%s", statisticsUrl.CStr(), MaskActivationRecordBody(body, token).CStr());
    KLOG("ErrorMessage: %s", EscapeControlText(MaskSecretIn(answer, token)).CStr());
}

xNarrowString MaskActivationRecordBody(const xNarrowString& body, const xNarrowString& token)
{
    // The hash covers the token with values that stand beside it in the log: shown, it would let
    // anyone who reads the log find the token by trying every candidate.
    xNarrowString masked = MaskSecretIn(body, PercentEncode(token));
    const xNarrowString field("&hash=");
    const uint32_t start = masked.Find(field);
    if (start == xNarrowString::NotFound)
        return masked;
    const uint32_t valueStart = start + field.Length();
    uint32_t valueEnd = masked.Find("&", valueStart);
    if (valueEnd == xNarrowString::NotFound)
        valueEnd = masked.Length();
    const xNarrowString hash = masked.Substring(valueStart, valueEnd - valueStart);
    return masked.Substring(0, valueStart) + MaskSecret(hash) + masked.Substring(valueEnd);
}

bool IsSecureAddress(const xNarrowString& url)
{
    HttpUrl parts;
    return SplitHttpUrl(std::string(url.Begin(), url.End()), parts) && parts.Secure;
}

void QueueActivationRecord(const ActivationLogin& login, const xNarrowString& statisticsUrl)
{
    PostJob(JobSystem()->BackgroundDownloadPool(), new ActivationRecordJob(login, statisticsUrl));
}
