// The record of an unfinished package download: its text both ways, the records it refuses, and
// the validator that goes into If-Range.
#include "Launcher/LauncherShared/Module/Update/PackageResume.h"

#include <gtest/gtest.h>

namespace {

// Two parts cover 0 to 20000000 and 20000000 to 40000000, exactly the package size. The first part
// keeps 4194304 bytes with their CRC; the second keeps none.
ResumeRecord TwoParts()
{
    ResumeRecord record;
    record.Package.Size = 40000000;
    record.Package.Crc = 0x89abcdef;
    record.Validator = "\"65f1a2b3-2625a00\"";
    record.Parts.PushBack(ResumePart{0, 20000000, 4194304, 0x01234567});
    record.Parts.PushBack(ResumePart{20000000, 40000000, 0, 0});
    return record;
}

TEST(ResumeRecord, ReadsBackWhatItWrote)
{
    const ResumeRecord record = TwoParts();
    // The formatted text is printed on failure, so a mismatch shows what was written.
    const std::string text = FormatResumeRecord(record);
    ResumeRecord read;
    ASSERT_TRUE(ParseResumeRecord(text, read)) << text;
    EXPECT_EQ(read.Package.Size, 40000000u);
    EXPECT_FALSE(read.Package.HasHash);
    EXPECT_EQ(read.Package.Crc, 0x89abcdefu);
    EXPECT_EQ(read.Validator, record.Validator);
    ASSERT_EQ(read.Parts.Size(), 2u);
    EXPECT_EQ(read.Parts[0].Kept, 4194304u);
    EXPECT_EQ(read.Parts[0].Crc, 0x01234567u);
    // KeptBytes adds the parts' kept counts: 4194304 + 0 = 4194304.
    EXPECT_EQ(read.KeptBytes(), 4194304u);
    EXPECT_TRUE(RecordFitsPackage(read, record.Package));

    // A date validator holds spaces; a package checked by xxHash32 keeps that checksum.
    ResumeRecord dated = record;
    // The date's spaces and commas must survive the round trip intact, as must the optional hash.
    dated.Validator = "Tue, 15 Dec 2026 12:00:00 GMT";
    dated.Package.HasHash = true;
    dated.Package.Hash = 0x0badf00d;
    ASSERT_TRUE(ParseResumeRecord(FormatResumeRecord(dated), read));
    EXPECT_EQ(read.Validator, dated.Validator);
    EXPECT_TRUE(read.Package.HasHash);
    EXPECT_EQ(read.Package.Hash, 0x0badf00du);
}

TEST(ResumeRecord, RefusesWhatThisEngineDidNotWrite)
{
    const std::string good = FormatResumeRecord(TwoParts());
    // Replaces the first occurrence in the valid text, so each case damages exactly one field of
    // an otherwise good record.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Refused: empty text, a different format number in the header line, a gap or a shortfall
    // between the parts and the size, a kept count of 20000001 in a 20000000-byte part, a CRC not
    // written as eight lowercase hex digits, a validator that is empty or holds a line break, a
    // size past 64 bits, a part beyond the size, an unknown line, and a second size line.
    const std::string cases[] = {
        "",
        replaced("KorvaneResume 1", "KorvaneResume 2"),
        replaced("part 20000000 40000000", "part 20000001 40000000"),  // a gap between parts
        replaced("40000000 0 0x00000000", "39999999 0 0x00000000"),    // parts end short of the size
        replaced("20000000 4194304", "20000000 20000001"),             // more kept than the part holds
        replaced("0x01234567", "0x1234567"),
        replaced("0x89abcdef", "0x89ABCDEF"),
        replaced("validator \"65f1a2b3-2625a00\"", "validator \"a\"\r\nX-Other: 1"),
        replaced("validator \"65f1a2b3-2625a00\"", "validator "),
        replaced("size 40000000", "size 99999999999999999999999"),
        good + "part 40000000 40000001 0 0x00000000\n",
        good + "unknown line\n",
        good + "size 1\n",
    };
    for (const std::string& text : cases) {
        ResumeRecord read;
        EXPECT_FALSE(ParseResumeRecord(text, read)) << text;
    }
}

TEST(ResumeRecord, FitsOnlyThePackageItWasWrittenFor)
{
    // The record fits only when size, CRC and hash presence all match and it has a validator; each
    // block changes exactly one of these.
    const ResumeRecord record = TwoParts();
    FileDigest other = record.Package;
    other.Crc ^= 1;
    EXPECT_FALSE(RecordFitsPackage(record, other));
    other = record.Package;
    other.Size += 1;
    EXPECT_FALSE(RecordFitsPackage(record, other));
    other = record.Package;
    other.HasHash = true;
    EXPECT_FALSE(RecordFitsPackage(record, other));
    ResumeRecord unvalidated = record;
    unvalidated.Validator.clear();
    EXPECT_FALSE(RecordFitsPackage(unvalidated, record.Package));
}

TEST(IfRange, TakesAStrongETagElseTheDate)
{
    struct Case
    {
        const char* ETag;
        const char* LastModified;
        const char* Expected;
    };
    // A quoted strong ETag wins. A weak W/ tag falls back to the date. An unquoted tag counts as
    // no tag, so with no date the result is empty. Control characters, non-ASCII bytes, and the
    // 302-byte tag checked below all give an empty validator.
    const Case cases[] = {
        {"\"5f3a-1000\"", "Tue, 15 Dec 2026 12:00:00 GMT", "\"5f3a-1000\""},
        {"W/\"5f3a-1000\"", "Tue, 15 Dec 2026 12:00:00 GMT", "Tue, 15 Dec 2026 12:00:00 GMT"},  // weak
        {"5f3a-1000", "", ""},                                  // not quoted: not an entity tag
        {"", "Tue, 15 Dec 2026 12:00:00 GMT", "Tue, 15 Dec 2026 12:00:00 GMT"},
        {"", "", ""},
        {"\"a\"\r\nSet-Cookie: x", "", ""},                    // control characters never go out
        {"\"\xe4\xb8\xad\"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IfRangeValidator(c.ETag, c.LastModified), c.Expected) << c.ETag << " / " << c.LastModified;
    EXPECT_EQ(IfRangeValidator("\"" + std::string(300, 'a') + "\"", ""), "");
}

}  // namespace
