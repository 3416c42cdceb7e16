// Reads the PNG files the tests meet: 8-bit greyscale, RGB, palette or RGBA
// (with or without alpha), not interlaced. Enough for the runner's pictures
// and Chromium's screenshots.
'use strict';

const zlib = require('zlib');

function decode(file) {
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  if (!file.subarray(0, 8).equals(signature)) throw new Error('not a PNG file');
  let at = 8, header = null, palette = null;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    at += 12 + length;
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9],
                 interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
  }
  if (!header) throw new Error('PNG without a header');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[header.colour];
  if (header.depth !== 8 || header.interlace !== 0 || !channels) {
    throw new Error(`PNG of a kind these tests don't read (depth ${header.depth}, colour ${header.colour})`);
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = header.width * channels;
  const out = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = out.subarray(y * stride, (y + 1) * stride);
    const prior = y > 0 ? out.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0;
      const b = prior[x];
      const c = x >= channels ? prior[x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`PNG row filter ${filter}`);
      row[x] = value & 0xFF;
    }
  }
  return { width: header.width, height: header.height, channels, colour: header.colour, palette, pixels: out };
}

// Every pixel as 0xRRGGBB, row by row.
function rgb(image) {
  const result = new Uint32Array(image.width * image.height);
  for (let i = 0; i < result.length; ++i) {
    const p = image.pixels;
    if (image.colour === 3) {
      const at = p[i] * 3;
      result[i] = (image.palette[at] << 16) | (image.palette[at + 1] << 8) | image.palette[at + 2];
    } else if (image.channels >= 3) {
      const at = i * image.channels;
      result[i] = (p[at] << 16) | (p[at + 1] << 8) | p[at + 2];
    } else {
      const v = p[i * image.channels];
      result[i] = (v << 16) | (v << 8) | v;
    }
  }
  return result;
}

module.exports = { decode, rgb };
