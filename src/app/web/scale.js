// The window's scaling rule for the page, pure: where the picture goes in a
// box of device pixels, and the sharp bilinear scaler that fills it.

// The picture fills the largest 4:3 area the box holds, as the largest
// whole multiple of the screen where that fills it, else scaled up by
// whole pixels and then smoothly down (sharp bilinear), so it stays crisp
// at any size. Below the screen's own size it is scaled smoothly down
// rather than cropped. `up` is the whole multiple, `whole` says the
// picture is exactly that multiple.
export function fitScreen(width, height, screenWidth, screenHeight) {
  const scale = Math.max(1, Math.min(Math.floor(width / screenWidth), Math.floor(height / screenHeight)));
  const tall = Math.min(height, Math.floor(width * 3 / 4));
  if (tall >= screenHeight && tall <= screenHeight * scale) {
    return { width: screenWidth * scale, height: screenHeight * scale, up: scale, whole: true };
  }
  const wide = Math.floor((tall * 4 + 1) / 3);
  const up = Math.max(1, Math.ceil(wide / screenWidth), Math.ceil(tall / screenHeight));
  return { width: wide, height: tall, up, whole: false };
}

// Sharp bilinear along one axis: the source's `size` pixels each made up
// `up` by `up` blocks, then sampled bilinearly at the centre of each of the
// n target pixels: the two source pixels it lies between and the second
// one's weight, in 256ths.
export function scaleAxis(n, size, up) {
  const total = size * up, first = new Int32Array(n), second = new Int32Array(n), weight = new Int32Array(n);
  for (let t = 0; t < n; ++t) {
    const at = Math.min(Math.max((t + 0.5) * total / n - 0.5, 0), total - 1);
    const block = Math.floor(at);
    first[t] = Math.floor(block / up);
    second[t] = Math.floor(Math.min(block + 1, total - 1) / up);
    weight[t] = Math.round((at - block) * 256);
  }
  return { first, second, weight };
}

// Two 0xAABBGGRR pixels mixed, the second weighing w 256ths, the fraction
// dropped as the window drops it; opaque.
export function blend(a, b, w) {
  if (w === 0 || a === b) return a;
  const v = 256 - w;
  return ((((a & 0xFF) * v + (b & 0xFF) * w) >> 8) |
          ((((a >> 8) & 0xFF) * v + ((b >> 8) & 0xFF) * w) >> 8) << 8 |
          ((((a >> 16) & 0xFF) * v + ((b >> 16) & 0xFF) * w) >> 8) << 16 | 0xFF000000) >>> 0;
}

// One source row scaled across into `out` by the columns of scaleAxis.
function scaleAcross(frame, at, columns, out) {
  const { first, second, weight } = columns;
  for (let x = 0; x < out.length; ++x) {
    const w = weight[x], a = frame[at + first[x]];
    out[x] = w === 0 ? a : blend(a, frame[at + second[x]], w);
  }
}

// The source rows first to last - 1 of `frame` (sourceWidth pixels a row)
// scaled into `pixels` (columns.first.length wide, rows.first.length
// tall) by the axes of scaleAxis; only the target rows they reach are made
// again. Each source row is scaled across once, then the target rows mixed
// down from two of them (most, of whole blocks, are one of them as it is):
// the same pixels as mixing each target pixel from its four, in far fewer
// steps. The target rows made: [top, bottom), top -1 when none.
export function scaleRows(frame, sourceWidth, pixels, columns, rows, first, last) {
  const width = columns.first.length;
  const across = new Map();
  const scaled = (row) => {
    let out = across.get(row);
    if (!out) {
      out = new Uint32Array(width);
      scaleAcross(frame, row * sourceWidth, columns, out);
      across.set(row, out);
    }
    return out;
  };
  let top = -1, bottom = 0;
  for (let y = 0; y < rows.first.length; ++y) {
    const r0 = rows.first[y], r1 = rows.second[y];
    if ((r0 < first || r0 >= last) && (r1 < first || r1 >= last)) continue;
    if (top < 0) top = y;
    bottom = y + 1;
    const wy = rows.weight[y], above = scaled(r0), out = y * width;
    if (wy === 0 || r0 === r1) {
      pixels.set(above, out);
      continue;
    }
    const below = scaled(r1);
    for (let x = 0; x < width; ++x) pixels[out + x] = blend(above[x], below[x], wy);
  }
  return [top, bottom];
}

// A whole picture (sourceWidth x sourceHeight) scaled to width x height by
// the sharp bilinear rule with whole multiple `up`.
export function scalePicture(frame, sourceWidth, sourceHeight, width, height, up) {
  const pixels = new Uint32Array(width * height);
  scaleRows(frame, sourceWidth, pixels, scaleAxis(width, sourceWidth, up), scaleAxis(height, sourceHeight, up),
            0, sourceHeight);
  return pixels;
}
