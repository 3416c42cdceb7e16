// The last step of the page's build: writes the service worker with the
// build's version (a hash of every file it keeps) and their list, then a
// gzip-compressed copy beside each file, which the server sends to a
// browser that takes gzip.
//   node finish_site.js SW_TEMPLATE SITE
import crypto from 'crypto';
import fs from 'fs';
import path from 'path';
import zlib from 'zlib';

const [template, site] = process.argv.slice(2);
const kept = fs.readdirSync(site)
  .filter((name) => !name.endsWith('.gz') && name !== 'sw.js' && fs.statSync(path.join(site, name)).isFile())
  .sort();
const hash = crypto.createHash('sha256');
for (const name of kept) hash.update(name).update('\0').update(fs.readFileSync(path.join(site, name)));
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(template, 'utf8')
  .replace('BUILD_VERSION', version)
  .replace('BUILD_FILES', JSON.stringify(['./'].concat(kept)));
fs.writeFileSync(path.join(site, 'sw.js'), worker);
for (const name of kept.concat('sw.js')) {
  const data = fs.readFileSync(path.join(site, name));
  fs.writeFileSync(path.join(site, `${name}.gz`), zlib.gzipSync(data, { level: 9 }));
}
