#!/usr/bin/env bash
# Code-signing material for the tests and the demo, made with openssl in a build tree (never
# committed), and Authenticode signing with osslsigncode.
#
#   test-signing.sh make <dir>                      certificates and keys below <dir>, once
#   test-signing.sh sign <dir> <signer> <in> <out>  <in> signed (SHA-256) by <signer> as <out>
#   test-signing.sh cms <dir> <signer> <in> <out>   a detached CMS signature of <in> (DER) as <out>
#
# Signers: "publisher" (the test publisher, under the test CA that the Wine prefix trusts),
# "colleague" (another certificate under that same CA) and "other-publisher" (under "other-ca",
# which nothing trusts). <dir>/publisher.sha256 holds the SHA-256 of the publisher certificate
# (DER) as 64 hex digits: the identity the local build pins.
set -euo pipefail

make_ca() {  # <name> <common name>
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=$2/O=Korvane Test" \
    -keyout "$1.key" -out "$1.crt" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    2>/dev/null
}

make_signer() {  # <name> <common name> <ca name>
  openssl req -new -newkey rsa:2048 -nodes -sha256 -subj "/CN=$2/O=Korvane Test" \
    -keyout "$1.key" -out "$1.csr" 2>/dev/null
  openssl x509 -req -sha256 -days 3650 -in "$1.csr" -CA "$3.crt" -CAkey "$3.key" -set_serial "0x$(openssl rand -hex 8)" \
    -extfile signer.ext -out "$1.crt" 2>/dev/null
  rm -f "$1.csr"
}

case "${1:-}" in
  make)
    dir=$2
    [ -s "$dir/publisher.sha256" ] && exit 0
    mkdir -p "$dir"
    work=$(mktemp -d "$dir/.making.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    cd "$work"
    printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
      "extendedKeyUsage=codeSigning" "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" > signer.ext
    make_ca test-ca "Korvane Test CA"
    make_ca other-ca "Korvane Other CA"
    make_signer publisher "Korvane Test Publisher" test-ca
    make_signer colleague "Korvane Test Colleague" test-ca
    make_signer other-publisher "Korvane Other Publisher" other-ca
    openssl x509 -in publisher.crt -outform DER | sha256sum | cut -c1-64 > publisher.sha256.new
    rm -f signer.ext
    # The fingerprint file is the sign that the set is complete: it is moved last.
    mv -f ./*.crt ./*.key "$dir/"
    mv -f publisher.sha256.new "$dir/publisher.sha256"
    ;;
  sign)
    dir=$2 signer=$3 in=$4 out=$5
    [ -f "$dir/$signer.crt" ] || { echo "test-signing.sh: no signer $signer in $dir" >&2; exit 1; }
    rm -f "$out.signing"
    osslsigncode sign -h sha256 -certs "$dir/$signer.crt" -key "$dir/$signer.key" -n "Korvane test" \
      -in "$in" -out "$out.signing" >/dev/null
    [ -x "$in" ] && chmod +x "$out.signing"
    mv -f "$out.signing" "$out"
    ;;
  cms)
    dir=$2 signer=$3 in=$4 out=$5
    [ -f "$dir/$signer.crt" ] || { echo "test-signing.sh: no signer $signer in $dir" >&2; exit 1; }
    openssl cms -sign -binary -nosmimecap -outform DER -signer "$dir/$signer.crt" -inkey "$dir/$signer.key" \
      -in "$in" -out "$out.signing"
    mv -f "$out.signing" "$out"
    ;;
  *)
    echo "usage: $0 make <dir> | sign|cms <dir> <signer> <in> <out>" >&2
    exit 2
    ;;
esac
