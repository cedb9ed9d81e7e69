// Faults the fuzz targets (Tests/Fuzz) found, kept as ordinary tests.
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

bool Parse(const std::string& text, PackageEntryList& entries, ManifestReading reading = ManifestReading::Launcher)
{
    PackageManifest manifest;
    xNarrowString error;
    const bool read = ReadManifestXml(reinterpret_cast<const uint8_t*>(text.data()), text.size(), reading, manifest, error);
    entries = manifest.Entries;
    return read;
}

// The XML reader descends once per nested element: a manifest nested a million deep (3 MB of
// text, a few kilobytes once compressed) used to overflow the stack and end the process, in the
// launcher and in the publisher's strict check alike.
struct DeepManifestCase
{
    const char* Name;
    std::string Text;
};

class DeeplyNestedManifest : public ::testing::TestWithParam<DeepManifestCase> {};

TEST_P(DeeplyNestedManifest, IsRefusedAsNotWellFormed)
{
    for (ManifestReading reading : {ManifestReading::Launcher, ManifestReading::Strict}) {
        PackageEntryList entries;
        EXPECT_FALSE(Parse(GetParam().Text, entries, reading));
        EXPECT_EQ(entries.Size(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(FuzzFound, DeeplyNestedManifest,
    ::testing::Values(
        DeepManifestCase{"OpenTags", Repeat("<a>", 1000000)},
        DeepManifestCase{"ClosedAtTheEnd", Repeat("<a>", 1000000) + Repeat("</a>", 1000000)},
        // "/>" inside a quoted value does not close the element.
        DeepManifestCase{"QuotedSlashInValues", Repeat("<a x=\"/>\" y='/>'>", 500000)},
        // A comment or a declaration ends where the reader ends it, not at a later ">".
        DeepManifestCase{"AfterMarkup", "<!-- x --><!x [ ]><?pi <b> ?><p>" + Repeat("<a>", 1000000)}),
    [](const ::testing::TestParamInfo<DeepManifestCase>& info) { return std::string(info.param.Name); });

TEST(FuzzFound, ManyEntriesAndMarkupStillParse)
{
    const std::string entry =
        "<file name=\"Data/圖片/a/>b\" origSize=\"1\" origCRC32C=\"2\" startPos=\"3\" dataSize=\"1\" bCompressed=\"0\"/>";
    const std::string text = "<?xml version=\"1.0\"?><!DOCTYPE m [ <!ENTITY x \"<a><a>\"> ]>"
                             "<package totalSize=\"9\" crc32c=\"0\"><!-- <a><a> --><![CDATA[<a><a>]]><group><file/></group>" +
                             Repeat(entry, 20000) + "</package>";
    PackageEntryList entries;
    ASSERT_TRUE(Parse(text, entries));
    ASSERT_EQ(entries.Size(), 20000u);
    EXPECT_EQ(entries[0].Start, 3u);
}

}  // namespace
