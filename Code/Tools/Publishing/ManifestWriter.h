#pragma once
// The package manifest: an XML document (UTF-8) whose root element carries totalSize, crc32c and
// optionally xx, with one <file> element per package entry, stored as an Lzma86 stream.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

// The XML text; "xx" attributes appear when the header has a hash. Deterministic for one manifest.
xNarrowString BuildManifestXml(const PackageManifest& manifest);
// The manifest file's bytes: the XML packed as Lzma86 without a filter.
bool PackManifest(const PackageManifest& manifest, ByteVector& out, xNarrowString& error);
// Escapes &, <, >, " and ' for an attribute value.
xNarrowString EscapeXmlAttribute(const xNarrowString& text);
