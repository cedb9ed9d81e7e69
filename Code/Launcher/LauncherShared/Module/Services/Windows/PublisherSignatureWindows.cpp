#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"

#include <bcrypt.h>
#include <softpub.h>
#include <wintrust.h>

#include <utility>

namespace {

// One WinVerifyTrust verification whose provider state (the parsed signature and its signer) is
// kept until the object goes, then released with the closing call.
class TrustVerification
{
public:
    explicit TrustVerification(xString systemPath) : Path_(std::move(systemPath))
    {
        File_.cbStruct = sizeof(File_);
        File_.pcwszFilePath = Wide(Path_);
        Data_.cbStruct = sizeof(Data_);
        Data_.dwUIChoice = WTD_UI_NONE;
        Data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        Data_.dwUnionChoice = WTD_CHOICE_FILE;
        Data_.pFile = &File_;
        Data_.dwStateAction = WTD_STATEACTION_VERIFY;
        Data_.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;  // never go to the network for it
        Result_ = uint32_t(WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &Action_, &Data_));
    }
    ~TrustVerification()
    {
        Data_.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &Action_, &Data_);
    }
    TrustVerification(const TrustVerification&) = delete;
    TrustVerification& operator=(const TrustVerification&) = delete;

    uint32_t Result() const { return Result_; }
    CRYPT_PROVIDER_DATA* Provider() const
    {
        return Data_.hWVTStateData != nullptr ? WTHelperProvDataFromStateData(Data_.hWVTStateData) : nullptr;
    }
    // The first signer; null when the signature names none.
    CRYPT_PROVIDER_SGNR* Signer() const
    {
        CRYPT_PROVIDER_DATA* provider = Provider();
        return provider != nullptr ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    }

private:
    xString Path_;  // the file information points into it until the closing call
    GUID Action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO File_{};
    WINTRUST_DATA Data_{};
    uint32_t Result_ = 0;
};

// The chain from the signer to a root, built at the time the signature is verified as of (its
// time stamp, or now), for code signing, with the signature's own certificates as the extra
// store. Wine's WinVerifyTrust does not enforce trust in the root; the chain's status does.
bool SignerChainIsTrusted(const CRYPT_PROVIDER_DATA& provider, const CRYPT_PROVIDER_SGNR& signer,
                          PCCERT_CONTEXT certificate, xNarrowString& whyNot)
{
    CertStore signatureCertificates(CertOpenStore(CERT_STORE_PROV_MSG, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0,
                                                  provider.hMsg));
    LPSTR codeSigning[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = codeSigning;
    FILETIME asOf = signer.sftVerifyAsOf;
    PCCERT_CHAIN_CONTEXT built = nullptr;
    if (!CertGetCertificateChain(nullptr, certificate, &asOf, signatureCertificates.Get(), &parameters, 0, nullptr,
                                 &built))
    {
        whyNot.Format("the signer's certificate chain cannot be built (error %lu)", GetLastError());
        return false;
    }
    CertChain chain(built);
    if (chain.Get()->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR)
    {
        whyNot = DescribeChainErrors(chain.Get()->TrustStatus.dwErrorStatus);
        return false;
    }
    return true;
}

// SHA-256 of the certificate's DER encoding (the certificate property for it fails under Wine).
bool CertificateIdentity(PCCERT_CONTEXT certificate, PublisherIdentity& identity)
{
    DWORD size = DWORD(identity.Sha256.size());
    return CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, certificate->pbCertEncoded,
                                 certificate->cbCertEncoded, identity.Sha256.data(), &size) &&
           size == identity.Sha256.size();
}

}  // namespace

bool VerifyPublisherSignature(const xString& path, const PublisherIdentity& pinned, xNarrowString& whyNot)
{
    if (!pinned.IsConfigured())
    {
        whyNot = "no publisher identity is configured";
        return false;
    }
    TrustVerification trust(GetFileSystem().ToSystemFilePath(path));
    if (trust.Result() != 0)
    {
        whyNot = DescribeTrustResult(trust.Result());
        return false;
    }
    CRYPT_PROVIDER_DATA* provider = trust.Provider();
    CRYPT_PROVIDER_SGNR* signer = trust.Signer();
    if (provider == nullptr || signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr ||
        signer->pasCertChain[0].pCert == nullptr)
    {
        whyNot = "the signature names no signer certificate";
        return false;
    }
    PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    if (!SignerChainIsTrusted(*provider, *signer, certificate, whyNot))
        return false;
    PublisherIdentity identity;
    if (!CertificateIdentity(certificate, identity))
    {
        whyNot.Format("the signer's certificate cannot be hashed (error %lu)", GetLastError());
        return false;
    }
    return MatchesPinnedPublisher(identity, pinned, whyNot);
}
