"""Reading the pictures the end-to-end tests compare: the window's
screenshot (binary PPM, from xwindow), a terminal's (an X window dump) and
the replay runner's screen (8-bit palette PNG). Standard library only."""
import struct
import zlib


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


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows = []
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return rows


def read_png_rgb(path):
    """An 8-bit palette or RGB PNG as (width, height, rows of (r, g, b))."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos = 8
    idat = b''
    palette = []
    width = height = depth = colour_type = 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour_type = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    if depth != 8 or colour_type not in (2, 3):
        raise ValueError(path + ': only 8-bit palette or RGB pictures')
    bpp = 1 if colour_type == 3 else 3
    lines = _unfilter(zlib.decompress(idat), width, height, bpp)
    if colour_type == 3:
        rows = [[palette[i] if i < len(palette) else (0, 0, 0) for i in line] for line in lines]
    else:
        rows = [[tuple(line[x * 3:x * 3 + 3]) for x in range(width)] for line in lines]
    return width, height, rows


def write_png_rgb(path, width, height, rows):
    """For looking at a failed comparison."""
    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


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
    with open(path, 'rb') as f:
        data = f.read()
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if kind == b'PLTE':
            body = data[pos + 8:pos + 8 + length]
            return [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        pos += 12 + length
    return []
