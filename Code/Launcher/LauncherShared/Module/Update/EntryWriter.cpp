#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"

EntryWriter::EntryWriter(const xString& clientFolder, const PackageEntry& entry)
    : Entry_(entry), Path_(clientFolder + entry.Name), TempPath_(Path_ + TemporarySuffix())
{
}

EntryWriter::~EntryWriter()
{
    Abandon();
}

bool EntryWriter::Open()
{
    MakeDirectory(GetPathDirectory(Path_), true);
    File_.reset(GetFileSystem().OpenWrite(TempPath_, false, ShareNone));
    if (!File_) {
        KLOG_ERROR("Cannot create %s", Utf16ToUtf8(TempPath_).Begin());
        return false;
    }
    TempExists_ = true;
    if (Entry_.Compressed)
        Decoder_.reset(new Lzma86StreamDecoder([this](const uint8_t* data, size_t size) { return WriteOut(data, size); }));
    return true;
}

bool EntryWriter::WriteOut(const uint8_t* data, size_t size)
{
    if (size && !File_->Write(data, int64_t(size))) {
        KLOG_ERROR("Cannot write %s", Utf16ToUtf8(TempPath_).Begin());
        Failed_ = true;
        return false;
    }
    return true;
}

bool EntryWriter::Feed(const uint8_t* data, size_t size)
{
    if (Failed_ || !File_)
        return false;
    Fed_ += size;
    if (Decoder_) {
        if (!Decoder_->Feed(data, size))
            Failed_ = true;
    } else if (!WriteOut(data, size)) {
        Failed_ = true;
    }
    return !Failed_;
}

bool EntryWriter::Commit()
{
    if (!File_ || Failed_ || Fed_ != Entry_.DataSize || (Decoder_ && !Decoder_->Finish())) {
        Abandon();
        return false;
    }
    File_->Close();
    File_.reset();
    if (!MoveReplacing(Path_, TempPath_)) {
        KLOG_ERROR("Cannot move %s into place", Utf16ToUtf8(Path_).Begin());
        Abandon();
        return false;
    }
    TempExists_ = false;
    return true;
}

void EntryWriter::Abandon()
{
    Decoder_.reset();
    if (File_) {
        File_->Close();
        File_.reset();
    }
    if (TempExists_) {
        GetFileSystem().DeleteFile(TempPath_);
        TempExists_ = false;
    }
}
