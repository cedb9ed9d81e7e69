/*
 * Unpacks an Lzma86 manifest into a zero-terminated text, either from memory or from a file read
 * in pieces of at most 1 MiB, and then reads that text in launcher mode with ReadManifestText.
 * BoundedUnpack owns the stream decoder and appends whatever its sink receives to the caller's
 * buffer, so memory follows the bytes actually produced. Its Finish turns the decoder's outcome
 * into a ManifestLoad. The file's size on disk and its unpacked size are both held to the same
 * limit.
 */
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Pieces of 1 MiB keep the read buffer small: a 2.5 MiB file is fed as 1 MiB, 1 MiB and 0.5 MiB.
constexpr uint32_t kReadPiece = 1u << 20;

// Unpacks a manifest fed in pieces into a text that grows with what really comes out of the
// stream, never beyond the limit, and ends with the zero the XML reader needs.
class BoundedUnpack
{
public:
    // Text_ is declared before Stream_, so the buffer is bound before the decoder whose sink
    // writes into it.
    BoundedUnpack(uint64_t limit, ByteVector& text)
        : Text_(text), Stream_([this](const uint8_t* data, size_t size) { return Append(data, size); }, limit)
    {
        Text_.Clear();
    }

    bool Feed(const uint8_t* data, size_t size) { return Stream_.Feed(data, size); }

    ManifestLoad Finish(bool fed, const char* what, uint64_t limit)
    {
        // This is checked before Finish so that an oversized header reports Unusable, with its
        // announced size, rather than Undecodable.
        if (Stream_.OverLimit()) {
            KLOG_ERROR("%s unpacks to %llu bytes, more than the limit of %llu", what,
                       static_cast<unsigned long long>(Stream_.UnpackSize()), static_cast<unsigned long long>(limit));
            return ManifestLoad::Unusable;
        }
        if (!fed || !Stream_.Finish())
            return ManifestLoad::Undecodable;
        // Callers leave this zero out of the XML length by passing Size() - 1.
        Text_.PushBack(0);
        return ManifestLoad::Loaded;
    }

private:
    bool Append(const uint8_t* data, size_t size)
    {
        // Reserved as announced (at most the limit), touched only as bytes really come.
        if (Text_.Capacity() == 0)
            Text_.Reserve(size_t(Stream_.UnpackSize()) + 1);
        // The first call reserves UnpackSize + 1 bytes, the extra byte for the zero that Finish
        // appends. Returning true means this sink never stops the decoder.
        size_t used = Text_.Size();
        Text_.Resize(used + size);
        std::memcpy(Text_.Data() + used, data, size);
        return true;
    }

    ByteVector& Text_;
    Lzma86StreamDecoder Stream_;
};

}  // namespace

ManifestLoad UnpackManifest(const uint8_t* data, size_t size, uint64_t limit, ByteVector& text)
{
    BoundedUnpack unpack(limit, text);
    bool fed = unpack.Feed(data, size);
    return unpack.Finish(fed, "The manifest", limit);
}

ManifestLoad LoadManifestFile(const xString& path, uint64_t limit, PackageManifest& manifest)
{
    manifest = PackageManifest();
    FileSystem& fs = GetFileSystem();
    FileInfo info = fs.GetFileInfo(path);
    if (!info.Exists || info.IsFolder)
        return ManifestLoad::Missing;
    const xNarrowString name = Utf16ToUtf8(path);
    // A packed file larger than the limit is refused from its size alone, before it is opened.
    if (info.Size > limit) {
        KLOG_ERROR("Manifest %s has %llu bytes, more than the limit of %llu", name.Begin(),
                   static_cast<unsigned long long>(info.Size), static_cast<unsigned long long>(limit));
        return ManifestLoad::Unusable;
    }
    std::unique_ptr<FileHandle> file(fs.OpenRead(path, true));
    if (!file)
        return ManifestLoad::Missing;

    ByteVector text;
    ManifestLoad load;
    {
        BoundedUnpack unpack(limit, text);
        // The buffer is sized for the largest piece, so a file smaller than 1 MiB gets a buffer of
        // its own size.
        std::vector<uint8_t> piece(size_t(info.Size < kReadPiece ? info.Size : kReadPiece));
        bool fed = true;
        // The loop stops early once Feed returns false, and Finish then reports Undecodable.
        for (uint64_t remaining = info.Size; remaining > 0 && fed;) {
            uint32_t count = uint32_t(remaining < kReadPiece ? remaining : kReadPiece);
            // A failed read returns Missing at once, with no log line.
            if (!file->Read(piece.data(), count))
                return ManifestLoad::Missing;
            fed = unpack.Feed(piece.data(), count);
            remaining -= count;
        }
        file->Close();
        load = unpack.Finish(fed, ("Manifest " + name).Begin(), limit);
    }
    if (load != ManifestLoad::Loaded)
        return load;
    xNarrowString error;
    // Size() - 1 leaves out the zero appended by Finish.
    if (!ReadManifestText(reinterpret_cast<char*>(text.Data()), text.Size() - 1, ManifestReading::Launcher, manifest,
                          error))
        return ManifestLoad::Unusable;
    return ManifestLoad::Loaded;
}
