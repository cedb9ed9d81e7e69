#pragma once
// The publisher's fixtures: a sample game client held in memory (Traditional Chinese names, an
// executable, incompressible, empty and tiny files) and what the publishing library builds of it.
#include "Support/TestFiles.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <string>

namespace fixture {

bool SameBytes(const ByteVector& a, const uint8_t* b, size_t length);

AlignedVector<MemoryFile> SampleClientFiles();
const MemoryFile* FindFile(const AlignedVector<MemoryFile>& files, const char* name);

// A package, its manifest and the manifest's file as the publisher writes them.
struct PublishedBuild
{
    ByteVector Package;
    PackageManifest Manifest;
    ByteVector ManifestFile;
};
// Packs the files as the publisher does; a failure is a test failure with the publisher's message.
PublishedBuild BuildPublished(const AlignedVector<MemoryFile>& files, bool withXx, uint32_t jobs);

}  // namespace fixture
