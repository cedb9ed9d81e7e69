// The publisher and the launcher keep one set of name rules: every name the launcher would refuse
// at install time is refused when the package is built, naming the file, and every name the
// publisher accepts comes through the launcher's reading and refusal untouched.
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/ManifestWriter.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixture::Bytes;

// The names cover several groups: device names (bare, with extensions, inside folders, or before a
// space), trailing dots and spaces, characters that Windows forbids in names, a colon, a lock-file
// name at the top level, an all-space component, a three-dot component and a tab.
TEST(PublishNameRules, RefusesEveryNameTheLauncherRefusesAndNamesTheFile)
{
    const char* const names[] = {"CON", "Data/nul.txt", "Bin/LPT1.dat", "a.", "dir/name ", "q?.txt", "a<b>.txt",
                                 "aux .log", "x:stream", "PackageLock.ins", "Bin/COM\xC2\xB9.dll", "a/ /b", "a|b",
                                 "a/.../b", "tab\there"};
    for (const char* name : names) {
        // A non-null result from CheckEntryName means a refusal. Asserting this first keeps the
        // list from holding any name that the launcher would in fact accept.
        ASSERT_NE(CheckEntryName(Utf8ToUtf16(xNarrowString(name))), nullptr) << name << ": the launcher accepts it";
        AlignedVector<MemoryFile> files;
        // A good file sits beside the bad one, so the build has to single out the refused name,
        // not just fail.
        files.PushBack(MemoryFile{"Data/good.dat", Bytes("fine")});
        files.PushBack(MemoryFile{name, Bytes("refused")});
        ByteVector package;
        PackageManifest manifest;
        xNarrowString error;
        EXPECT_FALSE(BuildPackageInMemory(files, PackageOptions(), package, manifest, error)) << name;
        // Find must return 0: the message has to start with the offending name followed by the
        // fixed phrase.
        EXPECT_EQ(error.Find((std::string(name) + ": the launcher would refuse to install this name").c_str()), 0u)
            << error.CStr();
    }
}

TEST(PublishNameRules, WhatThePublisherAcceptsTheLauncherInstalls)
{
    AlignedVector<MemoryFile> files;
    // These names resemble refused ones but must pass: device-like words with more letters or
    // digits, the lock-file name inside a folder, and components that start with dots without
    // being "." or "..".
    for (const char* name : {"console.txt", "com10", "Data/PackageLock.ins", "\xE8\xB3\x87\xE6\x96\x99/a.ini", ".hidden",
                             "..a/b", "Bin/Win32/ReleaseStatic/Tolvar.exe"})
        files.PushBack(MemoryFile{name, Bytes("x")});
    ByteVector package;
    PackageManifest built;
    xNarrowString error;
    ASSERT_TRUE(BuildPackageInMemory(files, PackageOptions(), package, built, error)) << error.CStr();
    ByteVector packed;
    ASSERT_TRUE(PackManifest(built, packed, error)) << error.CStr();

    PackageManifest read;
    // The manifest is read back the way the launcher reads it, and RefuseUnsafeEntries must then
    // refuse none of the entries.
    ASSERT_EQ(ReadManifestFile(packed.Data(), packed.Size(), ManifestReading::Launcher, read, error),
              ManifestFileRead::Read);
    EXPECT_EQ(RefuseUnsafeEntries(read.Header, read.Entries), 0u);
    ASSERT_EQ(read.Entries.Size(), files.Size());
    // Names are compared index by index, so reading must also keep the order in which the entries
    // were built.
    for (size_t i = 0; i < read.Entries.Size(); ++i)
        EXPECT_TRUE(read.Entries[i].Name == built.Entries[i].Name) << Utf16ToUtf8(built.Entries[i].Name).CStr();
}

}  // namespace
