// The token-login answer's normaliser: any answer is taken or refused, never a crash; a taken
// one is a clean list of client arguments that names a server and an account, carries nothing
// that could split a line or a command line, and ends with the fixed pairs.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Services/TokenAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const TokenAnswer answer = NormaliseTokenAnswer(xNarrowString(bytes, bytes + size), xNarrowString("admin.example"));
    FUZZ_CHECK(DescribeTokenAnswerFault(answer.Fault) != nullptr);
    if (answer.Fault != TokenAnswerFault::None) {
        FUZZ_CHECK(answer.Arguments.IsEmpty());
        return 0;
    }
    const xNarrowString& arguments = answer.Arguments;
    for (uint32_t i = 0; i < arguments.Length(); ++i) {
        const unsigned char unit = static_cast<unsigned char>(arguments[i]);
        FUZZ_CHECK(unit >= 0x20 && unit != 0x7F);
        FUZZ_CHECK(std::strchr("{}\\\"=&", arguments[i]) == nullptr || arguments[i] == 0);
    }
    FUZZ_CHECK(arguments.EndsWith(xNarrowString(",pid:188,admin_url:admin.example")));
    FUZZ_CHECK(!ClientArgumentValue(arguments, "sid").IsEmpty());
    FUZZ_CHECK(!ClientArgumentValue(arguments, "uid").IsEmpty());
    return 0;
}
