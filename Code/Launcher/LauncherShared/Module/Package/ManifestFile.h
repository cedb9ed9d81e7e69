#pragma once
// The manifest file as stored in the launcher folder: an Lzma86 stream of the manifest XML. It
// is read and unpacked in bounded steps, never beyond a size limit, whatever its header says.
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"

#include <cstdint>

enum class ManifestLoad
{
    Loaded,       // parsed to a root element with the package's size and checksum
    Missing,      // no such file
    Unusable,     // not a manifest: over the limit, not XML, or no root element with its attributes
    Undecodable,  // not an Lzma86 stream
};

// Unpacks a manifest held in memory into `text` (zero-terminated; the zero not counted in the
// XML), never beyond `limit` bytes: Loaded, Unusable (over the limit) or Undecodable.
ManifestLoad UnpackManifest(const uint8_t* data, size_t size, uint64_t limit, ByteVector& text);
// Reads the file at `path` as the launcher does (ManifestReading::Launcher): at most `limit`
// bytes on disk and `limit` bytes unpacked.
ManifestLoad LoadManifestFile(const xString& path, uint64_t limit, PackageManifest& manifest);
