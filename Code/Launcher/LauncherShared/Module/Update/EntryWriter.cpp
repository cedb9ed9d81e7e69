#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"

EntryWriter::EntryWriter(const xString& clientFolder, const PackageEntry& entry)
    : Entry_(entry), Path_(clientFolder + entry.Name)
{
}

EntryWriter::~EntryWriter()
{
    Abandon();
}

bool EntryWriter::Open()
{
    MakeDirectory(GetPathDirectory(Path_), true);
    if (!File_.Create(Path_, Path_ + TemporarySuffix(), ShareNone)) {
        KLOG_ERROR("Cannot create %s", Utf16ToUtf8(File_.TemporaryPath()).Begin());
        return false;
    }
    if (Entry_.Compressed)
        Decoder_.reset(new Lzma86StreamDecoder([this](const uint8_t* data, size_t size) { return WriteOut(data, size); }));
    return true;
}

bool EntryWriter::WriteOut(const uint8_t* data, size_t size)
{
    if (size && !File_.File()->Write(data, int64_t(size))) {
        KLOG_ERROR("Cannot write %s", Utf16ToUtf8(File_.TemporaryPath()).Begin());
        Failed_ = true;
        return false;
    }
    return true;
}

bool EntryWriter::Feed(const uint8_t* data, size_t size)
{
    if (Failed_ || !File_.File())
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
    if (!File_.File() || Failed_ || Fed_ != Entry_.DataSize || (Decoder_ && !Decoder_->Finish())) {
        Abandon();
        return false;
    }
    Decoder_.reset();
    if (!File_.Commit()) {
        KLOG_ERROR("Cannot move %s into place", Utf16ToUtf8(Path_).Begin());
        return false;
    }
    return true;
}

void EntryWriter::Abandon()
{
    Decoder_.reset();
    File_.Abandon();
}
