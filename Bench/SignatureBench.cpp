// One check of a detached signature as the launcher and korvane-sync make it (a version file's
// seal, a version index): the CMS signature parsed, the signer's certificate compared with the
// pinned one, the signature verified over the bytes. The signer is given by the environment:
// KORVANE_BENCH_SIGN_CERT and KORVANE_BENCH_SIGN_KEY (PEM files) and KORVANE_BENCH_SIGN_PIN
// (the certificate's SHA-256, 64 hex digits); Bench/compare.sh makes them with openssl.
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"
#include "Tools/Publishing/DetachedSigner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

ByteVector ReadPem(const char* variable)
{
    const char* path = std::getenv(variable);
    std::ifstream in(path ? path : "", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteVector bytes;
    bytes.Resize(text.size());
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// Checks a signature over `state.range(0)` bytes: a seal is about 200, a large client's index
// some hundred KiB.
void BM_VerifyDetachedSignature(benchmark::State& state)
{
    const SigningIdentity identity{ReadPem("KORVANE_BENCH_SIGN_CERT"), ReadPem("KORVANE_BENCH_SIGN_KEY")};
    const char* pinText = std::getenv("KORVANE_BENCH_SIGN_PIN");
    Sha256Digest pin{};
    if (!pinText || !ParseSha256(xNarrowString(pinText), pin)) {
        state.SkipWithError("KORVANE_BENCH_SIGN_PIN is not a SHA-256");
        return;
    }
    const std::string content(size_t(state.range(0)), 's');
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    ByteVector signature;
    xNarrowString why;
    if (!SignDetached(bytes, content.size(), identity, signature, why)) {
        state.SkipWithError(why.CStr());
        return;
    }
    for (auto _ : state) {
        if (VerifyDetachedSignature(bytes, content.size(), signature.Data(), signature.Size(), pin, why) !=
            SignatureCheck::Valid) {
            state.SkipWithError(why.CStr());
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
}
BENCHMARK(BM_VerifyDetachedSignature)->Arg(200)->Arg(256 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
