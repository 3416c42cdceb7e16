#!/usr/bin/python3
"""The sharp bilinear rule worked out exactly (fractions, no floating point),
written as the table of reference pixels that the window's scaler
(tests/hosts/sdl/frame_test.cpp) and the page module's (tests/hosts/web/canvas_scaler_test.cpp)
are both held to: sharp_bilinear.json beside this script.

The rule: the 640x480 screen made up by `up` x `up` blocks of each pixel
(the smallest whole multiple that reaches the picture's size), then sampled
bilinearly at the centre of each picture pixel. Along an axis of n picture
pixels over `size` screen pixels, picture pixel t's centre falls at
(t + 1/2) * size * up / n - 1/2 blocks; it lies between the screen pixels of
that block and the next, the second weighing the fraction in 256ths,
rounded half up. Two colours mixed so weigh, channel by channel,
(a * (256 - w) + b * w) >> 8, the fraction dropped: along the row first,
then down.

    sharp_bilinear.py          writes the table
    sharp_bilinear.py --check  exits 1 when the table is not what the rule gives"""
import json
import math
import os
import sys
from fractions import Fraction

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sharp_bilinear.json')
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
SCREEN = {'width': 640, 'height': 480, 'column_step': 3, 'row_step': 5}
# Pictures of 4:3 that no whole multiple fills: (width, height, up).
SIZES = [(700, 525, 2), (800, 600, 2), (1000, 750, 2), (1440, 1080, 3)]


def colour_number(x, y):
    return (x // SCREEN['column_step'] + 2 * (y // SCREEN['row_step'])) % 16


def axis(n, size, up):
    total = size * up
    taps = []
    for t in range(n):
        at = min(max(Fraction(2 * t + 1, 2) * total / n - Fraction(1, 2), 0), total - 1)
        block = math.floor(at)
        weight = math.floor((at - block) * 256 + Fraction(1, 2))
        taps.append((block // up, min(block + 1, total - 1) // up, weight))
    return taps


def blend(a, b, w):
    return sum((((a >> s) & 0xFF) * (256 - w) + ((b >> s) & 0xFF) * w) >> 8 << s for s in (16, 8, 0))


def table():
    cases = []
    for width, height, up in SIZES:
        columns = axis(width, SCREEN['width'], up)
        rows = axis(height, SCREEN['height'], up)
        xs = list(range(32)) + list(range(width // 2 - 8, width // 2 + 8)) + list(range(width - 4, width))
        ys = [0, 1, 2, 6, 7, 8, height // 2, height - 1]
        pixels = []
        for y in ys:
            r0, r1, wy = rows[y]
            for x in xs:
                c0, c1, wx = columns[x]
                def at(c, r):
                    return PALETTE[colour_number(c, r)]
                rgb = blend(blend(at(c0, r0), at(c1, r0), wx), blend(at(c0, r1), at(c1, r1), wx), wy)
                pixels.append([x, y, '%06x' % rgb])
        cases.append({'width': width, 'height': height, 'up': up, 'pixels': pixels})
    return {'about': 'Reference pixels of the sharp bilinear rule, from tests/support/sharp_bilinear.py; '
                     'the screen\'s colour number at (x, y) is (x / column_step + 2 * (y / row_step)) % 16',
            'palette': ['%06x' % c for c in PALETTE], 'screen': SCREEN, 'cases': cases}


def written(data):
    """The table as JSON, a picture's pixels eight to a line."""
    cases = data.pop('cases')
    head = json.dumps(data, indent=1)[:-2]
    parts = []
    for case in cases:
        pixels = [json.dumps(p) for p in case['pixels']]
        lines = ',\n    '.join(', '.join(pixels[i:i + 8]) for i in range(0, len(pixels), 8))
        parts.append('  {"width": %d, "height": %d, "up": %d, "pixels": [\n    %s]}'
                     % (case['width'], case['height'], case['up'], lines))
    return head + ',\n "cases": [\n' + ',\n'.join(parts) + '\n ]\n}\n'


def main():
    text = written(table())
    if sys.argv[1:] == ['--check']:
        with open(TABLE) as f:
            if f.read() != text:
                print('sharp_bilinear.json is not what the rule gives: run tests/support/sharp_bilinear.py')
                return 1
        return 0
    with open(TABLE, 'w') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
