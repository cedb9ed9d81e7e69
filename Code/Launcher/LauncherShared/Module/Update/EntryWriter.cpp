/*
 * Writes one package entry to a temporary file in the client folder, unpacking it first when it is
 * compressed, and renames it into place only after every check passes. Open creates the file, the
 * optional decoder and the optional SHA-256 stream. Feed takes package bytes in pieces and passes
 * them, directly or through the decoder, to WriteOut, which counts, writes and hashes the unpacked
 * bytes. Commit then checks the counts and checksums. Fail keeps only the first problem, and any
 * failure, like the destructor, discards the temporary file.
 */
#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"

EntryWriter::EntryWriter(const xString& clientFolder, const PackageEntry& entry)
    : Entry_(entry), ClientFolder_(clientFolder)
{
}

EntryWriter::~EntryWriter()
{
    Abandon();
}

bool EntryWriter::Fail(const char* problem, bool local)
{
    // The first problem and its local flag win; a later failure, such as a decoder error after a
    // disk error, only keeps Failed_ set. It always returns false, so callers can return
    // Fail(...).
    if (!Failed_) {
        Problem_ = problem;
        Local_ = local;
    }
    Failed_ = true;
    return false;
}

bool EntryWriter::Open()
{
    const char* problem = "";
    File_ = CreateClientTempFile(ClientFolder_, Entry_.Name, xString(TemporarySuffix()), problem);
    if (!File_)
        return Fail(problem, true);
    if (Entry_.HasStrongHash)
        Strong_.reset(new Sha256Stream);
    if (Entry_.Compressed)
        // Never more than the manifest's size: a stream announcing more is refused before the
        // decoder reserves its window.
        Decoder_.reset(new Lzma86StreamDecoder([this](const uint8_t* data, size_t size) { return WriteOut(data, size); },
                                               Entry_.FileSize));
    return true;
}

bool EntryWriter::WriteOut(const uint8_t* data, size_t size)
{
    // Written as a subtraction so it cannot overflow, because Written_ never exceeds FileSize.
    // Example: with FileSize 100 and Written_ 90, a piece of 11 bytes fails.
    if (size > Entry_.FileSize - Written_)
        return Fail("its data unpacks to more bytes than the manifest says", false);
    if (size && !File_->Write(data, size))
        return Fail(File_->Problem(), true);
    Written_ += size;
    if (Strong_)
        Strong_->Update(data, size);
    // Only one of the two checksums runs: xxHash32 when the manifest has one, otherwise CRC32C
    // chained from the running value.
    if (Entry_.HasHash)
        Hash_.Update(data, size);
    else
        Crc_ = Crc32c(data, size, Crc_);
    return true;
}

bool EntryWriter::Feed(const uint8_t* data, size_t size)
{
    if (Failed_ || !File_)
        return false;
    // Fed_ counts packed bytes against DataSize, while FileSize bounds the unpacked bytes in
    // WriteOut.
    Fed_ += size;
    if (Fed_ > Entry_.DataSize)
        return Fail("more data arrived than the manifest says", false);
    if (Decoder_) {
        // If WriteOut already failed, that problem stands. Otherwise the refusal is named by
        // whether the stream exceeded its limit.
        if (!Decoder_->Feed(data, size) && !Failed_)
            Fail(Decoder_->OverLimit() ? "its data announces more bytes than the manifest says"
                                       : "its compressed data does not unpack",
                 false);
    } else {
        WriteOut(data, size);
    }
    return !Failed_;
}

bool EntryWriter::Commit()
{
    // Checks run in order and stop at the first failure: the bytes that arrived, the decoder's
    // end, the unpacked size, the manifest checksum, then the signed index's SHA-256.
    if (!Failed_ && File_ && Fed_ != Entry_.DataSize)
        Fail("its data did not arrive whole", false);
    if (!Failed_ && Decoder_ && !Decoder_->Finish())
        Fail("its compressed data does not unpack", false);
    if (!Failed_ && Written_ != Entry_.FileSize)
        Fail("its data unpacks to another size than the manifest says", false);
    if (!Failed_ && (Entry_.HasHash ? Hash_.Finish() != Entry_.FileHash : Crc_ != Entry_.FileCrc))
        Fail("its bytes do not match the manifest's checksum", false);
    if (!Failed_ && Strong_ && Strong_->Finish() != Entry_.StrongHash) {
        Fail("its bytes do not match the SHA-256 of the signed index", false);
        NotAsSigned_ = true;
    }
    // A missing File_ covers a Commit without a successful Open and a second Commit.
    if (Failed_ || !File_) {
        Abandon();
        return false;
    }
    if (!File_->Commit()) {
        Fail(File_->Problem(), true);
        Abandon();
        return false;
    }
    // Released after the rename, so Abandon and the destructor no longer discard it.
    File_.reset();
    return true;
}

void EntryWriter::Abandon()
{
    Decoder_.reset();
    if (File_) {
        File_->Discard();
        File_.reset();
    }
}
