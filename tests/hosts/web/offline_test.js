// The page installed and offline: its manifest and icons, the service
// worker that keeps one build's files and starts the page with no network,
// a new build's worker replacing the old cache; the server's compressed
// files and its one line for a port in use.
'use strict';

const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

const ROOT = path.resolve(__dirname, '../../..');

// A copy of the page's folder, to be built anew by a test.
function copySite() {
  const folder = fs.mkdtempSync(path.join(web.workFolder(), 'site-'));
  for (const name of fs.readdirSync(web.options.site)) {
    fs.copyFileSync(path.join(web.options.site, name), path.join(folder, name));
  }
  return folder;
}

// What finish_site.js makes of a folder: the worker's version, the .gz files.
function finishSite(folder) {
  const result = spawnSync(process.execPath, [path.join(ROOT, 'src/app/web/finish_site.js'),
                                              path.join(ROOT, 'src/app/web/sw.js'), folder], { encoding: 'utf8' });
  assert.strictEqual(result.status, 0, result.stderr);
}

async function cacheNames(page) { return page.evaluate(() => caches.keys()); }

describe('offline', () => {
  let browser;
  before(async () => { browser = await web.setUp(copySite()); });
  after(async () => { await browser.close(); });

  test('after a first visit the page starts and plays with no network', async () => {
    const page = await browser.newPage();
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    const keys = 'Enter | Enter | Enter | Space';
    await page.goto(`${browser.url}?seed=9&keys=${encodeURIComponent(keys)}&dump=1`);
    await page.waitForSelector('#report');
    web.assertSameAsRunner(await web.readDump(page), web.runner({ seed: 9, keys }));
    await page.reload();
    await page.waitForSelector('#report');
    await web.typeKey(page, 'ArrowRight');
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
  });

  test('what the worker\'s cache lacks is fetched again by a visit online, then plays offline', async () => {
    const page = await browser.newPage();
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const lost = ['./', 'minefield.wasm', 'page.js', 'minefield.js'];
    const kept = () => page.evaluate(async (names) => {
      const cache = await caches.open((await caches.keys()).find((key) => key.startsWith('minefield-')));
      return Promise.all(names.map(async (name) => Boolean(await cache.match(name))));
    }, lost);
    await page.evaluate(async (names) => {
      const cache = await caches.open((await caches.keys()).find((key) => key.startsWith('minefield-')));
      await Promise.all(names.map((name) => cache.delete(name)));
    }, lost);
    assert.deepStrictEqual(await kept(), lost.map(() => false), 'taken from the cache');
    await page.reload();
    await web.waitForFrames(page, 0);
    await page.waitForFunction(async (names) => {
      const cache = await caches.open((await caches.keys()).find((key) => key.startsWith('minefield-')));
      return (await Promise.all(names.map((name) => cache.match(name)))).every(Boolean);
    }, { timeout: 10000 }, lost);
    await page.setOfflineMode(true);
    await page.goto(`${browser.url}?seed=3&keys=Enter&dump=1`);
    await page.waitForSelector('#report');
    web.assertSameAsRunner(await web.readDump(page), web.runner({ seed: 3, keys: 'Enter' }));
  });

  test('a new build\'s worker replaces the old one and its cache', async () => {
    const page = await browser.newPage();
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const first = await cacheNames(page);
    assert.strictEqual(first.length, 1);
    // The next build: a changed script, its worker stamped anew.
    const site = browser.site;
    fs.appendFileSync(path.join(site, 'page.js'), '\nwindow.minefieldBuild = "next";\n');
    finishSite(site);
    await page.reload();
    await page.waitForFunction((old) => caches.keys().then((keys) => keys.length === 1 && keys[0] !== old),
                               { timeout: 20000 }, first[0]);
    // Offline, the new build's files are what the page starts from.
    await page.setOfflineMode(true);
    await page.reload();
    await web.waitForFrames(page, 0);
    assert.strictEqual(await page.evaluate(() => window.minefieldBuild), 'next');
  });
});

describe('a file that can\'t be fetched', () => {
  let browser;
  before(async () => { browser = await web.setUp(); });
  after(async () => { await browser.close(); });

  for (const name of ['minefield.js', 'minefield.wasm', 'page.js']) {
    test(`${name}: the page says the game can't be played, not "Loading…" for ever`, async () => {
      const page = await browser.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new URL(request.url()).pathname.endsWith('/' + name)) request.abort('internetdisconnected');
        else request.continue();
      });
      await page.goto(browser.url);
      await page.waitForFunction(() => /can't be played/.test(document.getElementById('status').textContent),
                                 { timeout: 10000 });
      assert.match(await page.$eval('#status', (e) => e.textContent), /could not be loaded/);
      // The failed fetch the page reported is the one this test made.
      page.consoleErrors.length = 0;
    });
  }
});

// A server that names the module otherwise than application/wasm: the
// browser can't compile it as it streams, and the page takes its whole
// bytes instead.
test('a module served as application/octet-stream still plays', async () => {
  const browser = await web.setUp();
  try {
    const page = await browser.newPage();
    const bytes = fs.readFileSync(path.join(web.options.site, 'minefield.wasm'));
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (new URL(request.url()).pathname.endsWith('/minefield.wasm')) {
        request.respond({ status: 200, contentType: 'application/octet-stream', body: bytes });
      } else {
        request.continue();
      }
    });
    await page.goto(browser.url);
    await web.waitForFrames(page, 0);
    // The failed streaming compile the browser reported is the one this test made.
    page.consoleErrors.length = 0;
  } finally {
    await browser.close();
  }
});

describe('installed', () => {
  let browser;
  before(async () => { browser = await web.setUp(); });
  after(async () => { await browser.close(); });

  test('the page names its icon, manifest and what it is', async () => {
    const page = await browser.newPage();
    await page.goto(browser.url);
    const head = await page.evaluate(() => ({
      icon: document.querySelector('link[rel=icon]').href,
      manifest: document.querySelector('link[rel=manifest]').href,
      description: document.querySelector('meta[name=description]').content,
    }));
    assert.match(head.description, /keyboard.*touch screen/);
    const manifest = JSON.parse(fs.readFileSync(path.join(web.options.site, 'manifest.webmanifest'), 'utf8'));
    // Installed, the page lies or stands as the device does.
    assert.deepStrictEqual([manifest.display, manifest.orientation], ['fullscreen', 'any']);
    const sizes = [];
    for (const icon of manifest.icons) {
      const picture = web.decodePng(fs.readFileSync(path.join(web.options.site, icon.src)));
      assert.strictEqual(`${picture.width}x${picture.height}`, icon.sizes, icon.src);
      sizes.push(icon.sizes);
      if (icon.purpose !== 'maskable') continue;
      // A launcher may cut all but the circle of 80 % about the centre:
      // the whole square is opaque, and the picture (what isn't the black
      // ground) lies within that circle, and fills a good part of it.
      const png = require('pngjs').PNG.sync.read(fs.readFileSync(path.join(web.options.site, icon.src)));
      const size = png.width, radius = 0.4 * size;
      let left = size, right = 0, outside = 0, clear = 0;
      for (let y = 0; y < size; ++y) {
        for (let x = 0; x < size; ++x) {
          const at = (y * size + x) * 4, data = png.data;
          if (data[at + 3] !== 255) ++clear;
          if (data[at] + data[at + 1] + data[at + 2] === 0) continue;
          left = Math.min(left, x);
          right = Math.max(right, x + 1);
          if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > radius) ++outside;
        }
      }
      assert.deepStrictEqual([clear, outside], [0, 0], `${icon.src}: clear pixels, picture outside the safe zone`);
      assert.ok(right - left >= size / 2, `${icon.src}: the picture is ${right - left} of ${size} pixels wide`);
    }
    assert.ok(sizes.includes('192x192') && sizes.includes('512x512'));
    const favicon = await page.goto(head.icon);
    assert.ok([200, 304].includes(favicon.status()), `the favicon: ${favicon.status()}`);
  });
});

function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

describe('the server', () => {
  const FILES = [
    ['minefield.wasm', 'application/wasm'], ['minefield.js', 'text/javascript'], ['page.js', 'text/javascript'],
    ['index.html', 'text/html'], ['sw.js', 'text/javascript'], ['manifest.webmanifest', 'application/manifest+json'],
  ];
  for (const [name, type] of FILES) {
    test(`${name}: its .br or .gz to a browser that takes them, with its own type`, async () => {
      const { serve } = require('../../../scripts/serve-web');
      const server = await serve(web.options.site);
      try {
        const plain = fs.readFileSync(path.join(web.options.site, name));
        const zipped = await get(server.url + name, { 'Accept-Encoding': 'gzip, deflate' });
        assert.strictEqual(zipped.headers['content-encoding'], 'gzip');
        if (type) assert.match(zipped.headers['content-type'], new RegExp(`^${type.replace('+', '\\+')}`));
        assert.ok(zlib.gunzipSync(zipped.body).equals(plain), 'the same file');
        const brotli = await get(server.url + name, { 'Accept-Encoding': 'gzip, deflate, br' });
        assert.strictEqual(brotli.headers['content-encoding'], 'br');
        if (type) assert.match(brotli.headers['content-type'], new RegExp(`^${type.replace('+', '\\+')}`));
        assert.ok(zlib.brotliDecompressSync(brotli.body).equals(plain), 'the same file');
        const raw = await get(server.url + name, {});
        assert.strictEqual(raw.headers['content-encoding'], undefined);
        assert.ok(raw.body.equals(plain));
      } finally {
        server.close();
      }
    });
  }

  test('make serve on a port in use ends in one line', async () => {
    const { serve } = require('../../../scripts/serve-web');
    const taken = await serve(web.options.site);
    const port = new URL(taken.url).port;
    try {
      const result = spawnSync(process.execPath, [path.join(ROOT, 'scripts/serve-web.js'), '--site', web.options.site,
                                                  '--port', port], { encoding: 'utf8', timeout: 10000 });
      assert.strictEqual(result.status, 1);
      assert.strictEqual(result.stderr, `serve: port ${port} is in use: choose another, e.g. make serve ` +
                                        `WEB_PORT=${Number(port) + 1}\n`);
      assert.strictEqual(result.stdout, '');
    } finally {
      taken.close();
    }
  });
});
