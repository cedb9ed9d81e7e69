#pragma once
// The package manifest: an XML document (UTF-8) whose root element carries totalSize, crc32c and
// optionally xx, with one <file> element per package entry, stored as an Lzma86 stream.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Tools/Publishing/PackageBuilder.h"

// The XML text; "xx" attributes appear when summary.HasXx is set. Deterministic for one summary.
xNarrowString BuildManifestXml(const PackageSummary& summary);
// The manifest file's bytes: the XML packed as Lzma86 without a filter.
bool PackManifest(const PackageSummary& summary, ByteVector& out, xNarrowString& error);
// Escapes &, <, >, " and ' for an attribute value.
xNarrowString EscapeXmlAttribute(const xNarrowString& text);
