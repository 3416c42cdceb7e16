"""Reading the pictures the end-to-end tests compare: the window's
screenshot (binary PPM, from xwindow) and the replay runner's screen
(8-bit palette PNG), the PNGs with Debian's python3-png: the tests run on
Debian's Python (CMake chooses /usr/bin/python3), which sees it."""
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
