#pragma once
// Writes a whole client version as the resource server holds it, "Startup<V>.pkg" and
// "Startup<V>.crc", from files given in memory: the fixture for tests of the launcher's
// check and download against a real folder or server.
#include "Engine/Common/xString.h"
#include "Tools/Publishing/PackageBuilder.h"

// `folder` ends with "/" and is created when missing.
bool WritePublishedVersion(const xString& folder, const xNarrowString& version, const AlignedVector<MemoryFile>& files,
                           const PackageOptions& options, PackageManifest& manifest, xNarrowString& error);
