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
    assert.deepStrictEqual([manifest.display, manifest.orientation], ['fullscreen', 'landscape']);
    const sizes = [];
    for (const icon of manifest.icons) {
      const picture = web.decodePng(fs.readFileSync(path.join(web.options.site, icon.src)));
      assert.strictEqual(`${picture.width}x${picture.height}`, icon.sizes, icon.src);
      sizes.push(icon.sizes);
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
    ['minefield.wasm', 'application/wasm'], ['minefield.js', 'text/javascript'], ['minefield.data', null],
    ['index.html', 'text/html'], ['sw.js', 'text/javascript'], ['manifest.webmanifest', 'application/manifest+json'],
  ];
  for (const [name, type] of FILES) {
    test(`${name}: its .gz to a browser that takes gzip, with its own type`, async () => {
      const { serve } = require('../../../scripts/serve-web');
      const server = await serve(web.options.site);
      try {
        const plain = fs.readFileSync(path.join(web.options.site, name));
        const zipped = await get(server.url + name, { 'Accept-Encoding': 'gzip, deflate' });
        assert.strictEqual(zipped.headers['content-encoding'], 'gzip');
        if (type) assert.match(zipped.headers['content-type'], new RegExp(`^${type.replace('+', '\\+')}`));
        assert.ok(zlib.gunzipSync(zipped.body).equals(plain), 'the same file');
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
