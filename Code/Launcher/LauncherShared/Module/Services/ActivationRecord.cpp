#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"

#include "Engine/Common/SecretMask.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xJobs.h"
#include "Engine/Common/xLog.h"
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
    const xNarrowString body = FormActivationRecordBody(login, MacAddressText(), CurrentUnixMilliseconds());
    const xNarrowString answer = WebPostText(statisticsUrl, body);
    const xNarrowString token = Utf16ToUtf8(login.Token);
    KLOG("POST: %s?%s", statisticsUrl.CStr(), MaskSecretIn(body, PercentEncode(token)).CStr());
    KLOG("ErrorMessage: %s", EscapeControlText(MaskSecretIn(answer, token)).CStr());
}

void QueueActivationRecord(const ActivationLogin& login, const xNarrowString& statisticsUrl)
{
    PostJob(JobSystem()->BackgroundDownloadPool(), new ActivationRecordJob(login, statisticsUrl));
}
