#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: one folder per target, named like it.

usage: make_seeds.py <output folder>

Seeds are small valid and nearly valid inputs that take a target past its first checks quickly;
libFuzzer mutates from there. Targets without an entry here start from an empty corpus.
"""
import lzma
import os
import random
import sys


def lzma86(data, x86=False, dictionary=1 << 16, lc=3, lp=0, pb=2, announced=None):
    """An Lzma86 stream: filter byte, LZMA properties, dictionary size, 64-bit size, LZMA data."""
    filters = [{"id": lzma.FILTER_X86}] if x86 else []
    filters.append({"id": lzma.FILTER_LZMA1, "dict_size": dictionary, "lc": lc, "lp": lp, "pb": pb})
    packed = lzma.compress(data, format=lzma.FORMAT_RAW, filters=filters)
    size = len(data) if announced is None else announced
    header = bytes([1 if x86 else 0, (pb * 5 + lp) * 9 + lc]) + dictionary.to_bytes(4, "little")
    return header + size.to_bytes(8, "little") + packed


def x86_code(rng, length):
    out = bytearray()
    while len(out) < length:
        out += bytes([0x55, 0x8B, 0xEC, rng.choice((0xE8, 0xE9))])
        out += rng.randrange(0, 1 << 32).to_bytes(4, "little")
        out += bytes([0x5D, 0xC3])
    return bytes(out[:length])


def lzma86_seeds(rng):
    text = "客戶端 launcher package manifest\n".encode() * 20
    code = x86_code(rng, 3000)
    return {
        "empty": lzma86(b""),
        "text": lzma86(text),
        "text-x86": lzma86(text, x86=True),
        "code-x86": lzma86(code, x86=True, dictionary=4096),
        "code-lc0-lp4-pb4": lzma86(code, lc=0, lp=4, pb=4),
        "short-by-one": lzma86(text, announced=len(text) + 1),
        "long-by-one": lzma86(text, announced=len(text) - 1),
        "cut": lzma86(text)[:30],
        "header-only": lzma86(b"abc")[:14],
    }


def path_seeds():
    return {
        "plain": b"a/b/../c",
        "double": b"a//b/./c",
        "climb": b"../a",
        "rooted-climb": b"/a/../../b",
        "drive": b"C:/a/../../b",
        "dots": b"a/.../..b/b../../.",
        "backslash": b"a\\..\\..\\b/./x/..",
        "chinese": "資料/圖片/../字型/./新細明體.ttf".encode(),
    }


def utf8_seeds():
    return {
        "chinese": "繁體中文 客戶端".encode(),
        "astral": "\U0001F600 \U00020000".encode(),
        "overlong": b"\xc0\x80\xe0\x80\x80\xf0\x80\x80\x80",
        "surrogates": b"\xed\xa0\x81\xed\xb0\x81\xed\xa0\x80",
        "long-forms": b"\xf8\x88\x80\x80\x80\xfc\x84\x80\x80\x80\x80",
        "cut": b"abc\xe5\xae",
        "zero": b"a\x00b",
    }


def utf16_seeds():
    def units(*values):
        return b"".join(v.to_bytes(2, "little") for v in values)
    return {
        "chinese": "繁體中文".encode("utf-16-le"),
        "pair": units(0xD83D, 0xDE00),
        "edge-pair": units(0xD800, 0xDC00, 0xDBFF, 0xDFFF),
        "lone": units(0xD801, 0x41, 0xDC01, 0xFFFE, 0xFFFF),
        "zero": units(0x41, 0, 0x42),
    }


def x86_filter_seeds(rng):
    # 4 bytes of start position, 1 byte for the piece sizes, then the code.
    return {
        "code": (0).to_bytes(4, "little") + b"\x07" + x86_code(rng, 400),
        "code-high": (0xFFFFFF00).to_bytes(4, "little") + b"\x31" + x86_code(rng, 400),
        "opcode-runs": (1000).to_bytes(4, "little") + b"\x00" + b"\xe8\xe9\xe8\x00\xff\xe8" * 20,
    }


def manifest_seeds():
    entry = '<file name="{}" origSize="10" origCRC32C="1" startPos="{}" dataSize="10" bCompressed="0" xx="7"/>'
    names = ["Data/圖片/a.bmp", "bin\\Tolvar.exe", "../evil.dll", "C:/x", "con.txt", "a./b", "Data/圖片/A.BMP"]
    files = "".join(entry.format(name, 10 * i) for i, name in enumerate(names))
    return {
        "manifest": ('\ufeff<?xml version="1.0"?><package totalSize="100" crc32c="5" xx="9">'
                     + files + '<other/><file name="x"/></package>').encode(),
        "entities": b'<p totalSize="-1"><file name="a&#47;&#x2e;&#46;/b&amp;" origSize=" +5" origCRC32C="0"'
                    b' startPos="4294967296" dataSize="1" bCompressed="1"/></p>',
        "no-root": b"<?xml version='1.0'?><!-- nothing -->",
        "broken": b"<a><b></a>",
    }


def strict_manifest_seeds():
    """Manifests as the publisher writes them (strict reading accepts), and near misses."""
    entry = ('<file name="{}" origSize="{}" origCRC32C="{}" startPos="{}" dataSize="{}" bCompressed="{}"{}/>')
    files = [("Bin/Win32/ReleaseStatic/Tolvar.exe", 4096, 1, 0, 900, 1), ("Data/圖片/地圖.bmp", 10, 2, 900, 10, 0),
             ("Readme &amp; &quot;notes&quot;.txt", 0, 0, 910, 0, 0)]
    def document(xx):
        head = '<?xml version="1.0" encoding="UTF-8"?>\n<manifest totalSize="910" crc32c="77"'
        head += ' xx="5">\n' if xx else ">\n"
        body = "".join("  " + entry.format(*f, ' xx="3"' if xx else "") + "\n" for f in files)
        return (head + body + "</manifest>\n").encode()
    return {
        "crc": document(False),
        "xx": document(True),
        "xx-missing-on-entry": document(True).replace(b' xx="3"', b"", 1),
        "number-with-blank": document(False).replace(b'startPos="900"', b'startPos=" 900"'),
        "empty-root": b'<m totalSize="0" crc32c="0"/>',
    }


def entry_name_seeds():
    return {
        "plain": "Data/圖片/地圖.bmp".encode(),
        "climb": b"a/../../b",
        "backslash-climb": b"a\\..\\b",
        "dots-blanks": b"a/. ./... /b",
        "drive": b"C:x",
        "stream": b"a.txt:stream",
        "device": b"Data/COM1.txt",
        "unc": b"\\\\server\\share",
    }


def version_line_seeds():
    return {
        "example": b"default=1.2.0,501=1.1.9,502=1.2.1",
        "errors": b"default=,=x,a==b,,501=1.1.9,501=9",
        "climbing": b"default=../1,7=a/b,8=c\\d,9=.",
    }


def token_answer_seeds():
    return {
        "json": b'{"code":0,"url":"https:\\/\\/play.example\\/login?sid=3&uid=77&promotecode=PX1"}\n',
        "query": b"?sid=1&uid=2",
        "error": b'{"code":17,"msg":"token error"}',
        "no-query": b"sid=1&uid=2",
        "control": b"?sid=1&uid=2\r\nX: y",
    }


def server_version_file_seeds():
    return {
        "script": b'var v = {\r\n "101": "1.0.7",\r\n\t"102": "1.0.6",\n "DEFAULT": "1.0.7"\r\n};\r\n',
        "bare": b"101:1.0.1,default:1.0.0,7:1.0,7:2.0",
        "odd": b"}x{7:http://x,default:1.1,,a:b:c",
    }


def xml_nesting_seeds():
    return {
        "nested": b"<a><b x='/>' y=\"'\"><c/><d></d></b></a>",
        "markup": b"<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e '<x>'>]><a><!--<b>--><![CDATA[<c>]]><!x></a>",
        "deep": b"<a>" * 9 + b"</a>" * 9,
    }


def skin_layout_seeds():
    window = ('<Window Type="0" WidthDesiredOnScreen="591" HeightDesiredOnScreen="304" CornerRadius="5"'
              ' Transparency="1" IsTopmostWindow="1" Title="載入" Opacity="0.5e0">')
    return {
        "splash": ('\ufeff<?xml version="1.0" encoding="utf-8"?><Skin>' + window
                   + '<Image Path="loading_bg.png" PosX="0" PosY="0"/></Window></Skin>').encode(),
        "buttons": (b'<skin><window title=""><button id="min" posx=" 12px" TOPRIGHT="10" normal="a.png"'
                    b' offsetclick="-1"/><WebPage URL="http://h/a?b=1&amp;c=2"/><webpage url="x"/>'
                    b'<Image/>text<Other/></window><ignored/></skin>'),
        "no-window": b"<Skin> <!-- none --> </Skin>",
        "broken": b"<Skin><Window><Image Path='a.png'></Window>",
    }


SEEDS = {
    "FuzzLzma86": lzma86_seeds,
    "FuzzX86Filter": x86_filter_seeds,
    "FuzzCollapseRelativePath": lambda rng: path_seeds(),
    "FuzzUtf8ToUtf16": lambda rng: utf8_seeds(),
    "FuzzUtf16ToUtf8": lambda rng: utf16_seeds(),
    "FuzzPackageManifest": lambda rng: manifest_seeds(),
    "FuzzManifestStrict": lambda rng: strict_manifest_seeds(),
    "FuzzEntryName": lambda rng: entry_name_seeds(),
    "FuzzVersionLine": lambda rng: version_line_seeds(),
    "FuzzSkinLayout": lambda rng: skin_layout_seeds(),
    "FuzzTokenAnswer": lambda rng: token_answer_seeds(),
    "FuzzServerVersionFile": lambda rng: server_version_file_seeds(),
}


def main():
    root = sys.argv[1]
    rng = random.Random(20261214)
    for target, make in SEEDS.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in make(rng).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
