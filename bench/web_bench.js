// The web page's figures in headless Chromium (puppeteer-core driving
// Debian's Chromium), each beside its baseline in the same run:
// - navigation to the first frame, the page against a bare 640x480 canvas
//   page served the same way, 7 rounds taking turns, each in a fresh
//   browser context (nothing cached); medians and their ratio (aim: 1.5x);
// - what the page loads before it plays, as the server sends it, counted
//   on the wire: to a browser that takes brotli (each file's .br, as
//   Chromium takes it here) and to one that takes only gzip (the .gz in its
//   place, the same headers) (aim: under 60 KiB each);
// - processor time per key, 200 arrows in a 30x16 game, for the browser's
//   processes together and for the page's main thread; and while it waits.
//
//   node bench/web_bench.js --site build-web/site      (make bench-web)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const { serve } = require('../scripts/serve-web');

const argv = process.argv.slice(2);
const site = path.resolve(argv[argv.indexOf('--site') + 1] || 'build-web/site');
const ROUNDS = 7;

// The baseline: a page that puts one 640x480 frame on a canvas at once.
const BARE_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>bare</title></head>
<body style="margin:0;background:#000"><canvas id="c" width="640" height="480"></canvas><script>
const context = document.getElementById('c').getContext('2d');
const image = context.createImageData(640, 480);
for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
context.putImageData(image, 0, 0);
window.minefieldFirstFrame = performance.now();
</script></body></html>`;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function kib(bytes) { return `${(bytes / 1024).toFixed(1)} KiB`; }

// Processor seconds of a process and every process under it, threads
// included, from the scheduler's nanoseconds.
function treeCpuSeconds(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (error) { /* gone meanwhile */ }
  }
  let total = 0;
  const stack = [root];
  while (stack.length > 0) {
    const pid = stack.pop();
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      }
    } catch (error) { /* gone meanwhile */ }
    stack.push(...(children.get(pid) || []));
  }
  return total / 1e9;
}

// One cold navigation: milliseconds to the first frame, and the bytes that
// came over the wire for each file until then.
async function firstFrame(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const names = new Map(), bytes = new Map(), encodings = new Map();
  cdp.on('Network.requestWillBeSent', (e) => {
    names.set(e.requestId, new URL(e.request.url).pathname.slice(1) || 'index.html');
  });
  cdp.on('Network.responseReceived', (e) => {
    const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    encodings.set(names.get(e.requestId), headers['content-encoding'] || '');
  });
  cdp.on('Network.loadingFinished', (e) => {
    const name = names.get(e.requestId);
    if (name) bytes.set(name, (bytes.get(name) || 0) + e.encodedDataLength);
  });
  await page.goto(url);
  const ms = await page.waitForFunction(() => window.minefieldFirstFrame).then((h) => h.jsonValue());
  // Whatever it still fetches to play (the service worker's copies aside).
  await new Promise((resolve) => setTimeout(resolve, 300));
  await context.close();
  return { ms, bytes, encodings };
}

// A file's body as sent in an encoding: its .br or .gz, else itself.
function bodySize(name, encoding) {
  const file = path.join(site, name);
  const encoded = { br: `${file}.br`, gzip: `${file}.gz` }[encoding];
  if (encoded && fs.existsSync(encoded)) return fs.statSync(encoded).size;
  return fs.existsSync(file) ? fs.statSync(file).size : 0;
}

async function main() {
  const bareFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'minefield-bare-'));
  fs.writeFileSync(path.join(bareFolder, 'index.html'), BARE_PAGE);
  const server = await serve(site);
  const bareServer = await serve(bareFolder);
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-extensions', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  try {
    // One round of each first, not counted: the browser's own start-up.
    await firstFrame(browser, bareServer.url);
    await firstFrame(browser, server.url);
    const pageMs = [], bareMs = [];
    let loaded = null;
    for (let round = 0; round < ROUNDS; ++round) {
      const order = round % 2 === 0 ? ['page', 'bare'] : ['bare', 'page'];
      for (const which of order) {
        const run = await firstFrame(browser, which === 'page' ? server.url : bareServer.url);
        (which === 'page' ? pageMs : bareMs).push(run.ms);
        if (which === 'page') loaded = run;
      }
    }

    // The largest board: 30x16.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 600 });
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    await page.goto(`${server.url}?seed=1&keys=${encodeURIComponent('Enter | Enter | Down Down Enter')}`);
    await page.waitForFunction(() => /waits for a key/.test(document.getElementById('status').textContent));
    await new Promise((resolve) => setTimeout(resolve, 500));
    const pid = browser.process().pid;
    const idleBefore = treeCpuSeconds(pid);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const idleShare = (treeCpuSeconds(pid) - idleBefore) / 3 * 100;

    const keys = [].concat(...Array(50).fill(['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp']));
    const cpuBefore = treeCpuSeconds(pid);
    const taskBefore = await taskSeconds();
    const framesBefore = await page.evaluate(() => Number(document.body.dataset.frames));
    for (const key of keys) await page.keyboard.press(key);
    await page.waitForFunction((n) => Number(document.body.dataset.frames) >= n, {}, framesBefore + keys.length);
    const taskPerKey = (await taskSeconds() - taskBefore) / keys.length * 1000;
    const cpuPerKey = (treeCpuSeconds(pid) - cpuBefore) / keys.length * 1000;

    // The page's own work for a key: the event, the game's move and the
    // canvas's new frame, without the browser's input path.
    const inPage = await page.evaluate(() => {
      const names = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'];
      const start = performance.now();
      for (let i = 0; i < 200; ++i) {
        window.dispatchEvent(new KeyboardEvent('keydown', { code: names[i % 4], key: names[i % 4] }));
      }
      return (performance.now() - start) / 200;
    });
    await context.close();

    console.log('What the page loads to play, as sent: with brotli, with gzip (the headers as sent)');
    const totals = { br: 0, gzip: 0 };
    for (const [name, size] of [...loaded.bytes.entries()].sort()) {
      const got = loaded.encodings.get(name) || '';
      const headers = size - bodySize(name, got);
      const sent = { br: headers + bodySize(name, 'br'), gzip: headers + bodySize(name, 'gzip') };
      console.log(`  ${name.padEnd(22)} ${kib(bodySize(name, '')).padStart(10)} plain ` +
                  `${kib(sent.br).padStart(10)} brotli ${kib(sent.gzip).padStart(10)} gzip` +
                  (got === 'br' || got === 'gzip' ? '' : ` (sent ${got || 'plain'})`));
      totals.br += sent.br;
      totals.gzip += sent.gzip;
    }
    console.log(`  ${'all'.padEnd(22)} ${''.padStart(16)} ${kib(totals.br).padStart(10)} brotli ` +
                `${kib(totals.gzip).padStart(10)} gzip (aim: under 60 KiB)`);
    const page50 = median(pageMs), bare50 = median(bareMs);
    console.log(`Navigation to the first frame, median of ${ROUNDS} rounds taking turns:`);
    console.log(`  the page       ${page50.toFixed(1)} ms (${pageMs.map((v) => v.toFixed(0)).join(', ')})`);
    console.log(`  a bare canvas  ${bare50.toFixed(1)} ms (${bareMs.map((v) => v.toFixed(0)).join(', ')})`);
    console.log(`  ratio          ${(page50 / bare50).toFixed(2)}x (aim: 1.5x at most)`);
    console.log('Processor per key, 200 arrows in a 30x16 game:');
    console.log(`  the browser's processes together  ${cpuPerKey.toFixed(3)} ms`);
    console.log(`  the page's main thread (tasks)    ${taskPerKey.toFixed(3)} ms`);
    console.log(`  in the page, event to next wait   ${inPage.toFixed(3)} ms`);
    console.log(`Processor while the game waits (3 s, all processes): ${idleShare.toFixed(2)} %`);
  } finally {
    await browser.close();
    server.close();
    bareServer.close();
    fs.rmSync(bareFolder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web_bench: ${error.stack || error}`);
  process.exitCode = 1;
});
