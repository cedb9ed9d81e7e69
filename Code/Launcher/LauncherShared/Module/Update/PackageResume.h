#pragma once
// What an unfinished package download left: its ".td" file and, beside it, a small record (the
// package's name + ".resume") of what the file holds. The record names the package by its size
// and checksum and the server's validator of the bytes (a strong ETag, else Last-Modified), and
// for each part of the fetch how many of its bytes are in the file and their CRC-32C. A later
// fetch of the same package checks those bytes against the record, asks only for the rest, and
// sends the validator in If-Range, so that a package republished meanwhile comes whole (200)
// instead of being spliced onto the old bytes.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

#include <cstdint>
#include <string>

struct ResumePart
{
    uint64_t Start = 0;
    uint64_t End = 0;   // one past the part's last byte
    uint64_t Kept = 0;  // bytes from Start that are in the file
    uint32_t Crc = 0;   // CRC-32C of those bytes
};

struct ResumeRecord
{
    FileDigest Package;     // the manifest's size and checksum of the package
    std::string Validator;  // the If-Range value: a strong ETag or a Last-Modified date
    AlignedVector<ResumePart> Parts;

    uint64_t KeptBytes() const;
};

// The record's file name for a package file name.
inline constexpr char16_t kResumeRecordSuffix[] = u".resume";

// The text of a record, and back; parsing refuses (false) anything this engine did not write:
// parts that do not cover the package in order, kept counts past their part, a validator that
// could not go into a request header.
std::string FormatResumeRecord(const ResumeRecord& record);
bool ParseResumeRecord(const std::string& text, ResumeRecord& record);

// The value for If-Range from an answer's ETag and Last-Modified: the ETag unless it is weak
// (W/...), which If-Range may not carry, else the date; "" when neither is usable (such a
// download is not continued). Values with control characters or over 200 bytes are not used.
std::string IfRangeValidator(const std::string& etag, const std::string& lastModified);

// Whether a record may continue the download of `digest` (same size and checksum, a validator,
// parts in order covering it).
bool RecordFitsPackage(const ResumeRecord& record, const FileDigest& digest);

// Reads the record beside `temporaryPath`; false when there is none or it is unusable.
bool LoadResumeRecord(const xString& recordPath, ResumeRecord& record);
// Writes it through a temporary file and a rename, so a killed run leaves the old or the new one.
bool SaveResumeRecord(const xString& recordPath, const ResumeRecord& record);
