// korvane-trust-test-ca: makes the tests' Wine prefix trust a test CA, or stop trusting it.
//   korvane-trust-test-ca add <ca.crt>      adds the PEM certificate to CurrentUser\Root
//   korvane-trust-test-ca remove <ca.crt>   deletes it from there again (nothing to do is fine)
// Test-only: a real installation never trusts a root on its own.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Support/BuildTreePath.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The DER bytes of a PEM certificate file; empty when it cannot be read or decoded.
std::vector<BYTE> ReadCertificate(const xString& path)
{
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenRead(path, true));
    int64_t size = file ? file->Size() : -1;
    if (size <= 0 || size > 1 << 20)
        return {};
    std::vector<char> pem(static_cast<size_t>(size));
    if (!file->Read(pem.data(), size))
        return {};
    DWORD length = 0;
    if (!CryptStringToBinaryA(pem.data(), DWORD(size), CRYPT_STRING_BASE64HEADER, nullptr, &length, nullptr, nullptr))
        return {};
    std::vector<BYTE> der(length);
    if (!CryptStringToBinaryA(pem.data(), DWORD(size), CRYPT_STRING_BASE64HEADER, der.data(), &length, nullptr, nullptr))
        return {};
    der.resize(length);
    return der;
}

bool AddToRoot(const std::vector<BYTE>& der)
{
    CertStore root(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"));
    return root && CertAddEncodedCertificateToStore(root.Get(), X509_ASN_ENCODING, der.data(), DWORD(der.size()),
                                                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
}

// The registry provider reaches the stored copy; the system provider's view would not delete it.
bool RemoveFromRoot(const std::vector<BYTE>& der, bool& wasThere)
{
    wasThere = false;
    CertStore root(CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"));
    CertContext wanted(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), DWORD(der.size())));
    if (!root || !wanted)
        return false;
    CertContext found(CertFindCertificateInStore(root.Get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted.Get(),
                                                 nullptr));
    if (!found)
        return true;
    wasThere = true;
    return CertDeleteCertificateFromStore(found.Release());  // frees the context either way
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 || (wcscmp(argv[1], L"add") != 0 && wcscmp(argv[1], L"remove") != 0))
    {
        fprintf(stderr, "usage: korvane-trust-test-ca add|remove <ca.crt>\n");
        return 2;
    }
    xString path = BuildTreePath(Utf16ToUtf8(FromWide(argv[2])).CStr());
    std::vector<BYTE> der = ReadCertificate(path);
    if (der.empty())
    {
        fprintf(stderr, "korvane-trust-test-ca: cannot read a PEM certificate from %s\n", Utf16ToUtf8(path).CStr());
        return 1;
    }
    if (wcscmp(argv[1], L"add") == 0)
    {
        if (!AddToRoot(der))
        {
            fprintf(stderr, "korvane-trust-test-ca: adding to CurrentUser\\Root failed (error 0x%08lX)\n", GetLastError());
            return 1;
        }
        printf("trusted %s\n", Utf16ToUtf8(path).CStr());
        return 0;
    }
    bool wasThere = false;
    if (!RemoveFromRoot(der, wasThere))
    {
        fprintf(stderr, "korvane-trust-test-ca: removing from CurrentUser\\Root failed (error 0x%08lX)\n", GetLastError());
        return 1;
    }
    printf(wasThere ? "no longer trusted: %s\n" : "was not trusted: %s\n", Utf16ToUtf8(path).CStr());
    return 0;
}
