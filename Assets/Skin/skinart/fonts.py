"""The faces the art uses, all from Debian's fonts-noto-cjk package (Traditional Chinese cuts)."""
import os

from PIL import ImageFont

NOTO_DIR = "/usr/share/fonts/opentype/noto"
FACES = {
    # role: (file, family name inside the collection)
    "title": ("NotoSerifCJK-Bold.ttc", "Noto Serif CJK TC"),
    "serif": ("NotoSerifCJK-Regular.ttc", "Noto Serif CJK TC"),
    "label": ("NotoSansCJK-Bold.ttc", "Noto Sans CJK TC"),
    "text": ("NotoSansCJK-Regular.ttc", "Noto Sans CJK TC"),
}


class MissingFont(Exception):
    pass


_cache = {}


def _collection_index(path, family):
    for index in range(16):
        try:
            face = ImageFont.truetype(path, 12, index=index)
        except OSError:
            break
        if face.getname()[0] == family:
            return index
    raise MissingFont("%s has no face %s" % (path, family))


def font(role, size):
    """The face for role at size pixels, with the basic layout engine so output never depends
    on whether the optional text shaping library is present."""
    file_name, family = FACES[role]
    path = os.path.join(NOTO_DIR, file_name)
    if not os.path.exists(path):
        raise MissingFont("%s is missing (Debian package fonts-noto-cjk)" % path)
    key = (role, size)
    if key not in _cache:
        _cache[key] = ImageFont.truetype(path, size, index=_collection_index(path, family),
                                         layout_engine=ImageFont.Layout.BASIC)
    return _cache[key]


def check_all():
    for role in FACES:
        font(role, 12)
