/*
 * Renders a PackageManifest as XML, with the root attributes first and one self-closing file
 * element per entry in the manifest's order, then packs that text as Lzma86. Every number is
 * printed as unsigned decimal, and the xx attributes appear only when the header has a hash.
 * PackManifest reuses the package dictionary sizing for the XML's length.
 */
#include "Tools/Publishing/ManifestWriter.h"

#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/PackageBuilder.h"

xNarrowString EscapeXmlAttribute(const xNarrowString& text)
{
    xNarrowString out;
    // Works byte by byte; the bytes of UTF-8 characters never equal the five escaped characters,
    // so they pass through unchanged.
    for (const char* p = text.Begin(); p != text.End(); ++p) {
        switch (*p) {
        case '&': out.Append("&amp;"); break;
        case '<': out.Append("&lt;"); break;
        case '>': out.Append("&gt;"); break;
        case '"': out.Append("&quot;"); break;
        case '\'': out.Append("&apos;"); break;
        default: out.Append(*p); break;
        }
    }
    return out;
}

xNarrowString BuildManifestXml(const PackageManifest& manifest)
{
    const ManifestHeader& header = manifest.Header;
    xNarrowString xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml.AppendFormat("<manifest totalSize=\"%u\" crc32c=\"%u\"", header.TotalSize, header.PackageCrc);
    if (header.HasHash)
        xml.AppendFormat(" xx=\"%u\"", header.PackageHash);
    xml.Append(">\n");
    for (const PackageEntry& entry : manifest.Entries) {
        xml.Append("  <file name=\"");
        // Entry names are stored as UTF-16, so they are converted to UTF-8 before escaping.
        xml.Append(EscapeXmlAttribute(Utf16ToUtf8(entry.Name)));
        xml.AppendFormat("\" origSize=\"%u\" origCRC32C=\"%u\" startPos=\"%u\" dataSize=\"%u\" bCompressed=\"%u\"",
                         entry.FileSize, entry.FileCrc, entry.Start, entry.DataSize, entry.Compressed ? 1u : 0u);
        if (header.HasHash)
            xml.AppendFormat(" xx=\"%u\"", entry.FileHash);
        xml.Append("/>\n");
    }
    xml.Append("</manifest>\n");
    return xml;
}

bool PackManifest(const PackageManifest& manifest, ByteVector& out, xNarrowString& error)
{
    xNarrowString xml = BuildManifestXml(manifest);
    // No x86 filter and the default level; the dictionary grows with the XML's length.
    if (!Lzma86Pack(reinterpret_cast<const uint8_t*>(xml.Begin()), xml.Length(), false,
                    PackageDictionarySize(xml.Length()), out)) {
        error = "the manifest could not be compressed";
        return false;
    }
    return true;
}
