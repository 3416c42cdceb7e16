// The README's picture of the page: a game on the 16x16 board in headless
// Chromium, typed as a player types it.
//   node tests/hosts/web/page_screenshot.js --site build-web/site --out docs/screenshots/web-page.png
'use strict';

const fs = require('fs');
const path = require('path');

const { Browser } = require('./cdp');
const { serve } = require('./static_server');

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);

async function main() {
  const server = await serve(path.resolve(option('--site', 'build-web/site')));
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage(980, 700);
    await page.goto(`${server.url}?seed=32`);
    await page.waitFor('Number(document.body.dataset.frames || 0) > 0');
    const keys = ['Enter', 'Enter', 'Down', 'Enter', 'Space', 'Right', 'Right', 'Right', 'Down', 'Down', 'Space'];
    for (const key of keys) {
      const before = await page.evaluate('Number(document.body.dataset.frames)');
      await page.press(key);
      await page.waitFor(`Number(document.body.dataset.frames) > ${before}`);
    }
    fs.writeFileSync(option('--out', 'web-page.png'), await page.screenshot({ x: 0, y: 0, width: 980, height: 700 }));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`page_screenshot: ${error.stack || error}`);
  process.exitCode = 1;
});
