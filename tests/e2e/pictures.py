"""Reading the pictures the end-to-end tests compare: the window's
screenshot (binary PPM, from xwindow), a terminal's (an X window dump) and
the replay runner's screen (8-bit palette PNG), the PNGs with Debian's
python3-png: the tests run on Debian's Python (CMake chooses
/usr/bin/python3), which sees it."""
import struct

import png


def read_ppm(path):
    """Returns (width, height, rows of (r, g, b))."""
    with open(path, 'rb') as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b'P6' or fields[3] != b'255':
        raise ValueError(path + ': not a binary 8-bit PPM')
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def read_png_rgb(path):
    """A PNG (the runner's are 8-bit palette pictures) as (width, height,
    rows of (r, g, b))."""
    width, height, lines, _ = png.Reader(filename=path).asRGB8()
    rows = [[tuple(line[x * 3:x * 3 + 3]) for x in range(width)] for line in lines]
    return width, height, rows


def write_png_rgb(path, width, height, rows):
    """For looking at a failed comparison."""
    with open(path, 'wb') as f:
        png.Writer(width, height, greyscale=False).write(f, [[v for px in row for v in px] for row in rows])


def read_xwd(data):
    """An X window dump (xwd) of 24 or 32 bits a pixel, ZPixmap, as (width,
    height, rows of (r, g, b)), the channels found by the dump's masks."""
    header = struct.unpack('>25I', data[:100])
    size, _, pixmap_format, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks = header[14:17]
    colours = header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth < 24:
        raise ValueError('xwd: only ZPixmap of 24 or 32 bits a pixel')
    start = size + colours * 12
    step = bits_per_pixel // 8
    order = 'little' if byte_order == 0 else 'big'
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        row = []
        for x in range(0, width * step, step):
            value = int.from_bytes(line[x:x + step], order)
            row.append(tuple((value & mask) >> shift for mask, shift in zip(masks, shifts)))
        rows.append(row)
    return width, height, rows


def png_palette(path):
    """The colours of an 8-bit palette PNG's palette, in order."""
    _, _, _, info = png.Reader(filename=path).read()
    return [tuple(colour[:3]) for colour in info.get('palette', [])]
