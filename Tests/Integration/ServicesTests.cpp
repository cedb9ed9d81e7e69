// The online services against their stand-ins (service_stubs.py): the token login over HTTPS
// with the tests' certificate authority, the admin server's version file and the statistics
// endpoint. Both builds: libcurl natively, WinINet under Wine.
#include "Engine/Common/xJobs.h"
#include "Engine/Common/xThread.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/Core/ClientArguments.h"
#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"
#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"
#include "Launcher/LauncherShared/Module/Services/WebText.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Text(const xNarrowString& text)
{
    return std::string(text.Begin(), text.End());
}

std::string Text(const xString& text)
{
    return Text(Utf16ToUtf8(text));
}

// The stubs' records (one JSON object a line) that hold `marker`, once at least `count` are
// there or 30 seconds have passed.
std::string WaitForRecords(const std::string& marker, size_t count = 1)
{
    const xNarrowString url =
        xNarrowString((Env("KORVANE_TEST_ADMIN_URL") + "/records?contains=").c_str()) + PercentEncode(marker.c_str());
    std::string records;
    for (int attempt = 0; attempt < 300; ++attempt) {
        records = Text(WebGetText(url));
        size_t lines = 0;
        for (char c : records)
            lines += c == '\n';
        if (lines >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return records;
}

// The string value of "key" in a record line (the stubs write plain JSON without escapes in
// these values).
std::string Field(const std::string& record, const std::string& key)
{
    const std::string quoted = "\"" + key + "\": \"";
    const size_t start = record.find(quoted);
    if (start == std::string::npos)
        return "<missing " + key + ">";
    const size_t first = start + quoted.size();
    return record.substr(first, record.find('"', first) - first);
}

class ServicesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Env("KORVANE_TEST_TOKEN_URL").empty()) << "run through CTest (the services fixture)";
        SetDownloadTimeouts(DownloadTimeouts{5, 2});
        SetTrustedAuthorityFile(Env("KORVANE_TEST_CA_FILE"));
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        Log_ = std::make_unique<fixture::LogCapture>(("服務日誌_" + name).c_str());
        // One job system for every test of the program.
        static JobManager* const jobs = CreateJobSystem();
        Log_->Context().JobManager = jobs;
        Settings_.TokenLoginUrl = Env("KORVANE_TEST_TOKEN_URL").c_str();
        Settings_.AdminServer = Env("KORVANE_TEST_ADMIN_URL").c_str();
        LoginToken = xNarrowString();
    }
    void TearDown() override { Log_.reset(); }

    // Waits until the log holds the line (the activation record logs from the job's thread).
    bool WaitForLogLine(const std::string& line)
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (Log_->Logged(line))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::unique_ptr<fixture::LogCapture> Log_;
    AutoLoginSettings Settings_;
};

TEST_F(ServicesTest, KeyIsExchangedForTheLoginArgumentsAndTheServersClientVersion)
{
    struct Case
    {
        const char16_t* Key;
        const char* SentToken;  // as the token-login stub saw it in its query
        const char* Token;
        const char* Masked;     // the sent token as the log shows it
    };
    const Case cases[] = {
        {u"Good01Secret99", "token=Good01", "Good01", "****(6)"},
        // Characters that would end or extend the query arrive as data.
        {u"a&b#cdXYZ", "token=a%26b%23cd", "a&b#cd", "****(10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Token);
        const xString arguments = RunAutoLogin(xString(c.Key), Settings_);
        EXPECT_EQ(Text(arguments), "sid:3,uid:77,promotecode:PX1,pid:188,admin_url:127.0.0.1,cversion:1.0.7");
        EXPECT_EQ(Text(LoginToken), c.Token);

        const std::string records = WaitForRecords(c.SentToken);
        EXPECT_EQ(Field(records, "path"), std::string("/game_api/token_login.shtml?") + c.SentToken);
        EXPECT_TRUE(Log_->Logged("Log:      Autokey Gets " + Env("KORVANE_TEST_TOKEN_URL") + c.Masked));
        EXPECT_TRUE(Log_->Logged("Log:      SidString=3"));
        EXPECT_TRUE(Log_->Logged("Log:      cversion = 1.0.7"));
        // Neither the key nor the token is ever in the log in clear.
        EXPECT_EQ(Log_->Text().find(Text(xString(c.Key))), std::string::npos);
        EXPECT_EQ(Log_->Text().find(c.Token), std::string::npos);
    }
    EXPECT_NE(WaitForRecords("/version.js"), "");
}

TEST_F(ServicesTest, AnswersThatDoNotFitAreRefusedWithALogLine)
{
    struct Case
    {
        const char16_t* Key;
        const char* Line;
    };
    const Case cases[] = {
        {u"error01key", "Warning:  autologin refused: the answer reports an error"},
        {u"noqry01key", "Warning:  autologin refused: the answer holds no login query"},
        {u"ctl001key", "Warning:  autologin refused: the answer holds control characters"},
        {u"nosid01key", "Warning:  autologin refused: the answer names no server id and account id"},
        {u"http401key", "Warning:  web request failed: HTTP status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_TRUE(RunAutoLogin(xString(c.Key), Settings_).IsEmpty());
        EXPECT_TRUE(Log_->Logged(c.Line));
    }
    // The answer with a line break inside is logged on one line.
    EXPECT_EQ(Log_->Text().find("\nForged"), std::string::npos);
    EXPECT_NE(Log_->Text().find("uid=7\\r\\nForged: yes"), std::string::npos);
}

TEST_F(ServicesTest, AVersionFileEntryThatIsNoUsableVersionIsLeftOut)
{
    const xString arguments = RunAutoLogin(xString(u"badv01key"), Settings_);
    EXPECT_EQ(Text(arguments), "sid:66,uid:badv01,pid:188,admin_url:127.0.0.1");
    EXPECT_TRUE(Log_->Logged("Warning:  version file refused: the entry is not a usable version"));
    EXPECT_TRUE(Log_->Logged("Log:      cversion = "));
}

TEST_F(ServicesTest, ACertificateFromAnUntrustedAuthorityIsRefused)
{
    Settings_.TokenLoginUrl = Env("KORVANE_TEST_ROGUE_TOKEN_URL").c_str();
    EXPECT_TRUE(RunAutoLogin(xString(u"Rogue1Secret"), Settings_).IsEmpty());
    EXPECT_TRUE(Log_->Logged("Log:      token return : "));
    EXPECT_TRUE(Log_->Logged("Warning:  autologin refused: no answer"));
    // The request itself never reached the server.
    EXPECT_EQ(WaitForRecords("token=Rogue1", 0), "");
}

TEST_F(ServicesTest, AServiceThatNeverAnswersTimesOut)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunAutoLogin(xString(u"hang01key"), Settings_).IsEmpty());
    // The stub holds the connection for 120 s; the stall time-out ends the request long before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100));
    EXPECT_TRUE(Log_->Logged("Warning:  autologin refused: no answer"));
}

TEST_F(ServicesTest, ActivationRecordCarriesTheLoginWithItsHash)
{
    ActivationLogin login;
    login.Uid = u"a+b%c 7";
    login.PromoteCode = u"P 1";
    login.Token = u"tok&=1";
    const xNarrowString url = xNarrowString(Env("KORVANE_TEST_STATS_URL").c_str()) + "/BoxActiveRec";
    const int64_t before = CurrentUnixMilliseconds();
    QueueActivationRecord(login, url);

    const std::string record = WaitForRecords("token=tok%26%3D1");
    ASSERT_NE(record, "");
    EXPECT_EQ(Field(record, "uid"), "a+b%c 7");
    EXPECT_EQ(Field(record, "promotecode"), "P 1");
    EXPECT_EQ(Field(record, "token"), "tok&=1");
    EXPECT_EQ(Field(record, "ip"), "");
    // The adapter's address in upper case (or nothing on a machine without one).
    std::string mac = Text(MacAddressText());
    for (char& c : mac)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Field(record, "mac"), mac);
    const long long time = std::stoll(Field(record, "time"));
    EXPECT_GE(time, before);
    EXPECT_LE(time, CurrentUnixMilliseconds());
    // The statistics stub recomputes the hash from the decoded fields with its own MD5.
    EXPECT_EQ(Field(record, "hash"), Field(record, "expected_hash"));

    EXPECT_TRUE(WaitForLogLine("Log:      ErrorMessage: ok"));
    const std::string posted = "Log:      POST: " + Text(url) + "?uid=a%2Bb%25c%207&promotecode=P%201&ip=&mac=" + mac +
                               "&time=" + Field(record, "time") + "&token=****(10)&hash=****(32)";
    EXPECT_TRUE(Log_->Logged(posted)) << Log_->Text();
}

TEST_F(ServicesTest, NoSecretGoesToAPlainHttpAddress)
{
    // The token login over http: refused before anything is sent.
    Settings_.TokenLoginUrl = (Env("KORVANE_TEST_ADMIN_URL") + "/game_api/token_login.shtml?token=").c_str();
    EXPECT_TRUE(RunAutoLogin(xString(u"Plain1Secret"), Settings_).IsEmpty());
    EXPECT_TRUE(Log_->Logged("Warning:  autologin refused: the token-login address is not an https address; "
                             "the key is not sent"));
    EXPECT_EQ(WaitForRecords("token=Plain1", 0), "");

    // The activation record to an http address goes without the token, and its hash covers none.
    ActivationLogin login;
    login.Uid = u"plain77";
    login.Token = u"Pl41nT";
    const xNarrowString url = xNarrowString(Env("KORVANE_TEST_PLAIN_STATS_URL").c_str()) + "/BoxActiveRec";
    PostActivationRecord(login, url);
    const std::string record = WaitForRecords("uid=plain77");
    EXPECT_EQ(Field(record, "service"), "plain-statistics");
    EXPECT_EQ(Field(record, "token"), "");
    EXPECT_EQ(Field(record, "hash"), Field(record, "expected_hash"));
    EXPECT_TRUE(Log_->Logged("Warning:  activation record: " + Text(url) +
                             " is not an https address; the token is left out"));
    EXPECT_EQ(Log_->Text().find("Pl41nT"), std::string::npos);
}

TEST_F(ServicesTest, ARedirectIsFollowedOnlyOnTheSameHostOverHttps)
{
    struct Case
    {
        const char16_t* Key;
        bool LogsIn;
    };
    const Case cases[] = {
        {u"tohttp1key", false},  // to the plain listener, which would answer with a login
        {u"tohost1key", false},  // to another host name of the same machine
        {u"same01key", true},    // to the service's own page
    };
    const std::string refusal =
        "Warning:  web request refused: redirected away from https://127.0.0.1 (only the same host over https is followed)";
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(xString(c.Key)));
        Log_->Take();
        const xString arguments = RunAutoLogin(xString(c.Key), Settings_);
        EXPECT_EQ(arguments.IsEmpty(), !c.LogsIn) << Text(arguments);
        const std::vector<std::string> lines = Log_->Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), refusal), c.LogsIn ? 0 : 1);
    }
    EXPECT_NE(WaitForRecords("token=Good01"), "");
    // Nothing reached the plain listener.
    const std::string seen = WaitForRecords("token=tohttp");
    EXPECT_NE(seen, "");
    EXPECT_EQ(seen.find("plain-token"), std::string::npos) << seen;
}

TEST_F(ServicesTest, HeadersSentAByteAtATimeMeetTheCallsDeadline)
{
    DownloadTimeouts timeouts{5, 2};
    timeouts.ServiceCallSeconds = 3;
    SetDownloadTimeouts(timeouts);
    // The stub takes two minutes over its headers; the call gives up at its deadline (the test's
    // own time-out catches a call that would wait for them).
    EXPECT_TRUE(RunAutoLogin(xString(u"trick1key"), Settings_).IsEmpty());
    EXPECT_TRUE(Log_->Logged("Warning:  autologin refused: no answer"));
    EXPECT_TRUE(Log_->Logged("Warning:  web request failed: no answer within the call's deadline"));
}

// Holds the job worker until released, so that a job queued behind it runs later.
class BlockingJob : public Job
{
public:
    void Run() override { Release.Wait(WaitForever); }
    Event Release;
};

TEST_F(ServicesTest, ActivationRecordSendsTheLoginValuesOfWhenItWasQueued)
{
    BlockingJob* blocker = new BlockingJob();  // stays in the finished list, as every job does
    PostJob(Log_->Context().JobManager->BackgroundDownloadPool(), blocker);
    L_UidString = "41001";
    LoginToken = "Qd7Tk2";
    QueueLauncherActivationRecord();
    // A login through the page rewrites the values while the record waits.
    L_UidString = "99999";
    LoginToken = "zzzzzz";
    blocker->Release.Set();

    const std::string record = WaitForRecords("token=Qd7Tk2");
    EXPECT_EQ(Field(record, "uid"), "41001");
    EXPECT_EQ(WaitForRecords("token=zzzzzz", 0), "");
    EXPECT_TRUE(WaitForLogLine("Log:      ErrorMessage: ok"));
}

}  // namespace
