#include "Tools/Publishing/ManifestWriter.h"

#include "Tools/Publishing/Lzma86Encoder.h"

xNarrowString EscapeXmlAttribute(const xNarrowString& text)
{
    xNarrowString out;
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

xNarrowString BuildManifestXml(const PackageSummary& summary)
{
    xNarrowString xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml.AppendFormat("<manifest totalSize=\"%u\" crc32c=\"%u\"", summary.TotalSize, summary.Crc32c);
    if (summary.HasXx)
        xml.AppendFormat(" xx=\"%u\"", summary.Xx);
    xml.Append(">\n");
    for (const PackageEntryRecord& entry : summary.Entries) {
        xml.Append("  <file name=\"");
        xml.Append(EscapeXmlAttribute(entry.Name));
        xml.AppendFormat("\" origSize=\"%u\" origCRC32C=\"%u\" startPos=\"%u\" dataSize=\"%u\" bCompressed=\"%u\"",
                         entry.OrigSize, entry.OrigCrc32c, entry.StartPos, entry.DataSize, entry.Compressed ? 1u : 0u);
        if (summary.HasXx)
            xml.AppendFormat(" xx=\"%u\"", entry.OrigXx);
        xml.Append("/>\n");
    }
    xml.Append("</manifest>\n");
    return xml;
}

bool PackManifest(const PackageSummary& summary, ByteVector& out, xNarrowString& error)
{
    xNarrowString xml = BuildManifestXml(summary);
    if (!Lzma86Pack(reinterpret_cast<const uint8_t*>(xml.Begin()), xml.Length(), false,
                    PackageDictionarySize(xml.Length()), out)) {
        error = "the manifest could not be compressed";
        return false;
    }
    return true;
}
