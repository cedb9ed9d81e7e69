/*
 * Judges one served file against its signed seal and returns a one-line verdict. The seal text is
 * first opened against the pinned publisher's digest, then compared with the served bytes and the
 * clock. A refusal carries its reason; any other result is marked good, with the serial and the
 * time left.
 */
#include "Tools/Publishing/SealVerifier.h"

#include "Launcher/LauncherShared/Module/Package/FileSeal.h"

SealVerdict CheckPublishedSeal(const xNarrowString& name, const ByteVector& bytes, const ByteVector& sealText,
                               const ByteVector& signature, const Sha256Digest& publisher, uint64_t now)
{
    SealVerdict verdict;
    FileSeal seal;
    xNarrowString why;
    if (!OpenSignedSeal(name, sealText.Data(), sealText.Size(), signature.Data(), signature.Size(), publisher, seal,
                        why)) {
        verdict.Text = "refused: " + why;
        return verdict;
    }
    // Only two results are refused below: a seal that names another file, and an expired seal.
    // Every other result falls through to the good verdict.
    const SealCheck check = CheckFileSeal(seal, name, bytes.Data(), bytes.Size(), now, 0);
    if (check == SealCheck::OtherFile) {
        verdict.Text = xNarrowString::Printf("refused: %s (the seal names %s, %llu bytes, SHA-256 %s; served %u bytes, "
                                             "SHA-256 %s)",
                                             SealCheckText(check), seal.File.CStr(),
                                             static_cast<unsigned long long>(seal.Size),
                                             FormatSha256(seal.Sha256).CStr(), unsigned(bytes.Size()),
                                             FormatSha256(Sha256(bytes.Data(), bytes.Size())).CStr());
        return verdict;
    }
    const xNarrowString serial = xNarrowString::Printf("serial %llu", static_cast<unsigned long long>(seal.Serial));
    if (check == SealCheck::Expired) {
        verdict.Text = xNarrowString::Printf("refused: %s (%s, expired %llu s ago)", SealCheckText(check),
                                             serial.CStr(), static_cast<unsigned long long>(now - seal.Expires));
        return verdict;
    }
    verdict.Good = true;
    // An Expires of 0 reads as no expiry. Otherwise the days left are shown, so 129600 s left
    // gives 1.5 days.
    verdict.Text = xNarrowString(SealCheckText(check)) + ", " + serial +
                   (seal.Expires ? xNarrowString::Printf(", expires in %.1f days", double(seal.Expires - now) / 86400.0)
                                 : xNarrowString(", no expiry"));
    return verdict;
}
