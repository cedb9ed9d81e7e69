#pragma once
// The one reader of package manifests, for the launcher that installs from them and for the
// publisher's check of a published version. Both modes refuse a document nested deeper than a
// manifest ever is before the XML reader (which descends one call per level) can run out of stack.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

// A limit that fits the manifest of any real client (about 80,000 files) and keeps reading it
// within the engine's memory budget; a setting of the engine and of both tools.
inline constexpr uint64_t kDefaultManifestLimit = 16ull << 20;

#include <cstddef>
#include <cstdint>

enum class ManifestReading
{
    // As the launcher installs: numbers read as far as they are digits, an entry that lacks an
    // attribute left out with a log line (and counted in LeftOut); a document without a root
    // element that carries "totalSize" and "crc32c", or without one usable "file" element, is
    // refused (it is no manifest, never an empty client); problems are logged as well as returned.
    Launcher,
    // As the publisher checks: a root element with "totalSize" and "crc32c", at least one entry,
    // every attribute present and a plain decimal number below 2^32, names in valid UTF-8, "xx" on every entry
    // exactly when the root has it. Nothing is logged.
    Strict,
};

// Elements deeper than this make a manifest malformed; a manifest nests two deep.
inline constexpr uint32_t kManifestNestingLimit = 256;

// Decimal text as unsigned 32-bit the way the launcher reads it: leading blanks and a sign
// accepted, stops at the first non-digit, no digits give 0, values above 4294967295 give
// 4294967295.
uint32_t ReadManifestNumber(const char* text);

// Reads the XML text of a manifest (an optional UTF-8 byte-order mark is skipped). False, with
// `error` saying why, when the text is not well-formed XML or nests too deeply, or when strict
// reading finds a rule broken.
bool ReadManifestXml(const uint8_t* text, size_t size, ManifestReading reading, PackageManifest& manifest,
                     xNarrowString& error);
// The same on a zero-terminated text of `size` bytes that the XML reader may change in place
// (no copy: a manifest near its size limit is held once).
bool ReadManifestText(char* text, size_t size, ManifestReading reading, PackageManifest& manifest,
                      xNarrowString& error);

enum class ManifestFileRead
{
    Read,
    Undecodable,  // not an Lzma86 stream
    Malformed,    // unpacked, but ReadManifestXml refused it
};
// The manifest file as published: an Lzma86 stream holding the XML, unpacked in bounded steps to
// at most `limit` bytes (more is Malformed).
ManifestFileRead ReadManifestFile(const uint8_t* packed, size_t size, ManifestReading reading,
                                  PackageManifest& manifest, xNarrowString& error,
                                  uint64_t limit = kDefaultManifestLimit);
