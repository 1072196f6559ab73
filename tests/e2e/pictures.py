"""Reading what the program shows and writes: ink in screenshots, the BMP it offers, the
character map of its font file."""

import io
import struct

from PIL import Image

DARK = 110  # luminance below which a screen pixel counts as ink (button frames are lighter)


def dark_pixels(image, inset=0, threshold=DARK):
    """(x, y) of the dark pixels of an RGB image, leaving out a frame `inset` wide."""
    grey = image.convert("L")
    w, h = grey.size
    data = grey.load()
    return [(x, y) for y in range(inset, h - inset) for x in range(inset, w - inset)
            if data[x, y] < threshold]


# How far a pixel's luminance must lie from a key's face to count as its caption's ink: the
# faces and the captions of every theme lie further apart than this, anti-aliasing's
# edges and a focus ring's tint less.
INK_CONTRAST = 96


def ink_on_face(image, inset=0):
    """(x, y) of the pixels of a key's image that stand out from its face, the colour most
    of the key has, leaving out a frame `inset` wide. An unpainted key, all one colour
    (black before the window's first paint), has none."""
    grey = image.convert("L")
    w, h = grey.size
    inner = grey.crop((inset, inset, w - inset, h - inset))
    colours = inner.getcolors(256)
    if not colours:
        return []
    face = max(colours)[1]
    data = grey.load()
    return [(x, y) for y in range(inset, h - inset) for x in range(inset, w - inset)
            if abs(data[x, y] - face) > INK_CONTRAST]


def bounds(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def centroid(points):
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def non_white_bounds(image):
    """Bounding box (left, top, right, bottom, inclusive) of the pixels that are not pure
    white, or None."""
    rgb = image.convert("RGB")
    w, h = rgb.size
    data = rgb.load()
    points = [(x, y) for y in range(h) for x in range(w) if data[x, y] != (255, 255, 255)]
    return bounds(points) if points else None


def decode(data):
    with Image.open(io.BytesIO(data)) as image:
        image.load()
        return image.convert("RGB")


def bmp_layout_problems(data):
    """What is wrong with the BMP file's layout: the 14-byte file header, a 40-byte
    BITMAPINFOHEADER, 24 bits, no compression, bottom-up rows padded to 4 bytes."""
    problems = []
    if len(data) < 54:
        return ["only %d bytes" % len(data)]
    magic, size, _, offset = struct.unpack_from("<2sIII", data, 0)
    header, width, height, planes, bits, compression, image_size = struct.unpack_from("<IiiHHII", data, 14)
    if magic != b"BM":
        problems.append("starts with %r, not BM" % magic)
    if size != len(data):
        problems.append("file header says %d bytes, the data has %d" % (size, len(data)))
    if offset != 54:
        problems.append("pixels at offset %d, not 54" % offset)
    if header != 40:
        problems.append("info header of %d bytes, not 40" % header)
    if height <= 0:
        problems.append("height %d: rows are not bottom-up" % height)
    if planes != 1 or bits != 24 or compression != 0:
        problems.append("planes %d, %d bits, compression %d" % (planes, bits, compression))
    stride = (width * 3 + 3) // 4 * 4
    if height > 0 and offset + stride * height != len(data):
        problems.append("%d x %d rows of %d bytes do not fill the %d bytes after the headers"
                        % (width, height, stride, len(data) - offset))
    if image_size not in (0, stride * abs(height)):
        problems.append("biSizeImage %d, rows need %d" % (image_size, stride * abs(height)))
    return problems


def bmp_pixels(data):
    """Decodes the 24-bit bottom-up BMP by hand (BGR rows padded to 4 bytes)."""
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:][:width * 3]
        rows.append(bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    return Image.frombytes("RGB", (width, height), b"".join(rows))


def cmap_code_points(data):
    """The code points an OpenType font maps (cmap subtables of format 4 and 12)."""
    num_tables = struct.unpack_from(">H", data, 4)[0]
    cmap = None
    for i in range(num_tables):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag == b"cmap":
            cmap = offset
    if cmap is None:
        return set()
    points = set()
    count = struct.unpack_from(">H", data, cmap + 2)[0]
    for i in range(count):
        _, _, sub_offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        sub = cmap + sub_offset
        fmt = struct.unpack_from(">H", data, sub)[0]
        if fmt == 12:
            groups = struct.unpack_from(">I", data, sub + 12)[0]
            for g in range(groups):
                start, end, _ = struct.unpack_from(">III", data, sub + 16 + 12 * g)
                points.update(range(start, end + 1))
        elif fmt == 4:
            segments = struct.unpack_from(">H", data, sub + 6)[0] // 2
            ends = struct.unpack_from(">%dH" % segments, data, sub + 14)
            starts = struct.unpack_from(">%dH" % segments, data, sub + 16 + 2 * segments)
            for start, end in zip(starts, ends):
                if start != 0xFFFF:
                    points.update(range(start, end + 1))
    return points
