// The README's pictures of the page, typed and tapped as a player plays,
// in headless Chromium (puppeteer-core, Debian's Chromium): a game on the
// 16x16 board on a phone upright (390x844 at ratio 3, with its on-screen
// keys) and on a laptop's screen.
//   node tests/hosts/web/page_screenshot.js --site build-web/site --out docs/screenshots
'use strict';

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const { serve } = require('../../../scripts/serve-web');

const argv = process.argv.slice(2);
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);

const KEYS = ['Enter', 'Enter', 'ArrowDown', 'Enter', 'Space', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowDown',
              'ArrowDown', 'Space'];
const SHOTS = [
  { file: 'web-page-phone.png', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { file: 'web-page.png', width: 1366, height: 768, deviceScaleFactor: 1 },
];

async function main() {
  const server = await serve(path.resolve(option('--site', 'build-web/site')));
  const args = ['--disable-gpu', '--hide-scrollbars'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const out = option('--out', 'docs/screenshots');
  try {
    for (const shot of SHOTS) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(shot);
      await page.goto(`${server.url}?seed=32`);
      await page.waitForFunction(() => Number(document.body.dataset.frames || 0) > 0);
      for (const key of KEYS) {
        const before = await page.evaluate(() => Number(document.body.dataset.frames));
        if (shot.hasTouch) {
          // A phone's player taps the on-screen keys.
          const code = key === 'Space' ? 'Space' : key;
          const button = await page.$(`#app [data-code=${code}]:not(#pad-any)`);
          const box = await button.boundingBox();
          await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
        } else {
          await page.keyboard.press(key);
        }
        await page.waitForFunction((n) => Number(document.body.dataset.frames) > n, {}, before);
      }
      fs.writeFileSync(path.join(out, shot.file), await page.screenshot());
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`page_screenshot: ${error.stack || error}`);
  process.exitCode = 1;
});
