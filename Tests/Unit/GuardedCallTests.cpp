// The guard of every entry the system calls: the work's answer passes unchanged; whatever the work
// throws is logged with the entry's name and code and the fallback answers instead; a fallback
// that throws as well still lets nothing out and answers the type's empty value.
#include "Engine/Common/GuardedCall.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

const char* const kLine = "Error:    A window message (0x201) ended by an unexpected error";

struct GuardCase
{
    const char* Name;
    std::function<long()> Work;
    std::function<long()> Fallback;
    long Answer;
    bool Logged;
};

}  // namespace

TEST(GuardedCall, AnswersWithTheWorkOrTheFallbackAndLogsWhatWasCaught)
{
    const GuardCase cases[] = {
        {"work answers", [] { return 7L; }, [] { return -1L; }, 7, false},
        {"a standard exception", []() -> long { throw std::runtime_error("gone"); }, [] { return -1L; }, -1, true},
        {"anything else thrown", []() -> long { throw 42; }, [] { return -2L; }, -2, true},
        {"the fallback throws too", []() -> long { throw 1; }, []() -> long { throw std::bad_alloc(); }, 0, true},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::LogCapture log;
        const long answer = GuardedCall("A window message", 0x201, c.Work, c.Fallback);
        EXPECT_EQ(answer, c.Answer);
        EXPECT_EQ(log.Logged(kLine), c.Logged) << log.Text();
    }
}
