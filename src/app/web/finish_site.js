// The last step of the page's build: writes the service worker with the
// build's version (a hash of every file it keeps) and their list, then a
// brotli- and a gzip-compressed copy beside each file (zopfli's), which the
// server sends to a browser that takes them.
//   node finish_site.js SW_TEMPLATE SITE
import childProcess from 'child_process';
import crypto from 'crypto';
import fs from 'fs';
import path from 'path';
import zlib from 'zlib';

const [template, site] = process.argv.slice(2);
const kept = fs.readdirSync(site)
  .filter((name) => !/\.(gz|br)$/.test(name) && name !== 'sw.js' && fs.statSync(path.join(site, name)).isFile())
  .sort();
const hash = crypto.createHash('sha256');
for (const name of kept) hash.update(name).update('\0').update(fs.readFileSync(path.join(site, name)));
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(template, 'utf8')
  .replace('BUILD_VERSION', version)
  .replace('BUILD_FILES', JSON.stringify(['./'].concat(kept)));
fs.writeFileSync(path.join(site, 'sw.js'), worker);
// The gzip copies by zopfli, whose deflate streams any gzip reader takes,
// some 8 % smaller than zlib's best.
function gzipped(file) {
  const made = childProcess.spawnSync('zopfli', ['-c', file], { maxBuffer: 1 << 30 });
  if (made.error || made.status !== 0) {
    throw new Error(`zopfli -c ${file} failed (${made.error || made.stderr}): run scripts/install-deps web`);
  }
  return made.stdout;
}
for (const name of kept.concat('sw.js')) {
  const data = fs.readFileSync(path.join(site, name));
  fs.writeFileSync(path.join(site, `${name}.gz`), gzipped(path.join(site, name)));
  fs.writeFileSync(path.join(site, `${name}.br`), zlib.brotliCompressSync(data, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
              [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  }));
}
