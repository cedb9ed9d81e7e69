// The command-line tokenizer over any text (first byte: whether a program name is skipped, the
// rest as UTF-8): the two arrays stay in step, every token is well-formed for its kind, and
// writing the tokens back out (quoting the quoted ones) and tokenizing again gives them back.
#include "FuzzCheck.h"
#include "Launcher/Core/CommandLine.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Contains(const xString& text, char16_t unit)
{
    for (uint32_t i = 0; i < text.Length(); ++i)
        if (text[i] == unit)
            return true;
    return false;
}

void CheckTokens(const xCommandLine& line)
{
    FUZZ_CHECK(line.Tokens.Size() == line.Kinds.Size());
    for (uint32_t i = 0; i < line.Count(); ++i) {
        const xString& token = line.Tokens[i];
        switch (line.Kinds[i]) {
        case xCommandLine::KindSwitch:
            FUZZ_CHECK(!token.IsEmpty() && token[0] == u'-' && !Contains(token, u' '));
            FUZZ_CHECK(token.Length() == 1 || token[1] != u'-');  // a run of dashes is one
            break;
        case xCommandLine::KindWord:
            FUZZ_CHECK(!token.IsEmpty() && token[0] != u'-' && token[0] != u'"' && !Contains(token, u' '));
            break;
        case xCommandLine::KindQuoted:
            FUZZ_CHECK(!Contains(token, u'"'));
            break;
        default:
            FUZZ_CHECK(false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const bool skipProgramName = data[0] & 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const xString text = Utf8ToUtf16(xNarrowString(bytes, bytes + size - 1));
    const xCommandLine line(text, skipProgramName);
    CheckTokens(line);

    uint32_t tokenUnits = 0;
    for (const xString& token : line.Tokens)
        tokenUnits += token.Length();
    FUZZ_CHECK(tokenUnits <= text.Length());

    xString written(u"program");
    for (uint32_t i = 0; i < line.Count(); ++i) {
        written.Append(u' ');
        if (line.Kinds[i] == xCommandLine::KindQuoted)
            written += u"\"" + line.Tokens[i] + u"\"";
        else
            written += line.Tokens[i];
    }
    const xCommandLine again(written, true);
    FUZZ_CHECK(again.Count() == line.Count());
    for (uint32_t i = 0; i < line.Count(); ++i) {
        FUZZ_CHECK(again.Kinds[i] == line.Kinds[i]);
        FUZZ_CHECK(again.Tokens[i] == line.Tokens[i]);
    }
    return 0;
}
