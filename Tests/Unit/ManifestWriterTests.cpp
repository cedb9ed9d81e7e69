// The manifest the publisher writes, unpacked and read with rapidxml as the launcher reads it,
// describes the package it was written for.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Support/PublishFixture.h"
#include "Tools/Publishing/ManifestWriter.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdlib>

using namespace fixture;

namespace {

// Reads an attribute as a decimal number with strtoul, which stops at the first non-digit; the
// result is cut to 32 bits. A missing attribute records a failure and yields 0, so the caller's
// comparison fails too while the test runs on.
uint32_t NumberAttribute(rapidxml::xml_node<>* node, const char* name)
{
    rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    EXPECT_NE(attribute, nullptr) << name;
    return attribute ? uint32_t(std::strtoul(attribute->value(), nullptr, 10)) : 0;
}

// The parameter says whether the publisher adds the optional xx (XxHash32) checksums, and the
// suite runs both ways.
class PublishManifest : public ::testing::TestWithParam<bool>
{
};

TEST_P(PublishManifest, ParsesAndMatchesEveryFile)
{
    const bool withXx = GetParam();
    AlignedVector<MemoryFile> files = SampleClientFiles();
    PublishedBuild built = BuildPublished(files, withXx, 3);

    ByteVector xml;
    ASSERT_TRUE(Lzma86Unpack(built.ManifestFile.Data(), built.ManifestFile.Size(), xml));
    ASSERT_EQ(built.ManifestFile[0], 0) << "the manifest uses no filter";
    // rapidxml parses a zero-terminated buffer in place, so a terminating zero is appended first.
    // The parsed nodes point into xml, which must outlive document.
    xml.PushBack(0);
    rapidxml::xml_document<> document;
    document.parse<0>(reinterpret_cast<char*>(xml.Data()));
    rapidxml::xml_node<>* root = document.first_node();
    ASSERT_NE(root, nullptr);
    // The root describes the whole package: its size, its CRC32C seeded with 0, and an xx
    // attribute that is present exactly when it was requested.
    EXPECT_EQ(NumberAttribute(root, "totalSize"), built.Package.Size());
    EXPECT_EQ(NumberAttribute(root, "crc32c"), Crc32c(built.Package.Data(), built.Package.Size(), 0));
    EXPECT_EQ(root->first_attribute("xx") != nullptr, withXx);
    if (withXx) {
        EXPECT_EQ(NumberAttribute(root, "xx"), XxHash32(built.Package.Data(), built.Package.Size()));
    }

    xNarrowString previous;
    uint32_t expectedStart = 0;
    size_t count = 0;
    for (rapidxml::xml_node<>* node = root->first_node("file"); node; node = node->next_sibling("file"), ++count) {
        xNarrowString name(node->first_attribute("name")->value());
        const MemoryFile* file = FindFile(files, name.CStr());
        ASSERT_NE(file, nullptr) << "unknown name " << name.CStr();
        // previous starts empty, so the first name only has to sort above the empty string. Each
        // later name must be strictly greater, which also rules out duplicates.
        EXPECT_LT(previous.Compare(name), 0) << "names are sorted by bytes";
        previous = name;
        uint32_t start = NumberAttribute(node, "startPos");
        uint32_t dataSize = NumberAttribute(node, "dataSize");
        // Entries must start at 0 and lie end to end. For example, entries of 100 and 40 bytes
        // must start at 0 and 100, which leaves expectedStart at 140.
        EXPECT_EQ(start, expectedStart) << "entries lie end to end";
        expectedStart = start + dataSize;
        EXPECT_EQ(NumberAttribute(node, "origSize"), file->Bytes.Size());
        EXPECT_EQ(NumberAttribute(node, "origCRC32C"), Crc32c(file->Bytes.Data(), file->Bytes.Size(), 0));
        EXPECT_EQ(node->first_attribute("xx") != nullptr, withXx);
        if (withXx) {
            EXPECT_EQ(NumberAttribute(node, "xx"), XxHash32(file->Bytes.Data(), file->Bytes.Size()));
        }
        // The sum is widened to 64 bits so it cannot wrap before this bound check, which guards
        // the pointer arithmetic below.
        ASSERT_LE(uint64_t(start) + dataSize, built.Package.Size());
        const uint8_t* data = built.Package.Data() + start;
        // A non-zero bCompressed means the stored bytes are an LZMA86 stream that must unpack to
        // the original. Zero means the original bytes are stored as they are.
        if (NumberAttribute(node, "bCompressed")) {
            ByteVector unpacked;
            ASSERT_TRUE(Lzma86Unpack(data, dataSize, unpacked)) << name.CStr();
            EXPECT_TRUE(SameBytes(unpacked, file->Bytes.Data(), file->Bytes.Size())) << name.CStr();
        } else {
            EXPECT_TRUE(SameBytes(file->Bytes, data, dataSize)) << name.CStr();
        }
    }
    // A matching count, distinct names and every name found mean each sample file is listed
    // exactly once. Ending at the package size means no bytes follow the last entry.
    EXPECT_EQ(count, files.Size());
    EXPECT_EQ(expectedStart, built.Package.Size());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutXx, PublishManifest, ::testing::Bool());

}  // namespace
