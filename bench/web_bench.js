// The web page's figures in headless Chromium: what the page loads, plain
// and gzip-compressed; navigation to the splash's first frame, median of 7;
// processor time per key, 200 arrows in a 30x16 game, for the browser's
// processes together and for the page's main thread.
//
//   node bench/web_bench.js --site build-web/site      (make bench-web)
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const { Browser } = require('../tests/hosts/web/cdp');
const { serve } = require('../tests/hosts/web/static_server');

const argv = process.argv.slice(2);
const site = path.resolve(argv[argv.indexOf('--site') + 1] || 'build-web/site');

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

async function taskSeconds(page) {
  const { metrics } = await page.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function main() {
  const loaded = ['index.html', 'page.js', 'minefield.js', 'minefield.wasm', 'minefield.data'];
  const sizes = loaded.map((name) => {
    const data = fs.readFileSync(path.join(site, name));
    return { name, plain: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  });
  const server = await serve(site);
  const browser = await Browser.launch();
  try {
    const firstFrame = [];
    for (let i = 0; i < 7; ++i) {
      const page = await browser.newPage(800, 600);
      await page.send('Network.enable');
      await page.send('Network.setCacheDisabled', { cacheDisabled: true });
      await page.goto(server.url);
      firstFrame.push(await page.waitFor('window.minefieldFirstFrame'));
      await page.close();
    }

    // The largest board: 30x16.
    const page = await browser.newPage(800, 600);
    await page.send('Performance.enable');
    await page.goto(`${server.url}?seed=1&keys=${encodeURIComponent('Enter | Enter | Down Down Enter')}`);
    await page.waitFor(`/waits for a key/.test(document.getElementById('status').textContent)`);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const idleBefore = treeCpuSeconds(browser.child.pid);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const idleShare = (treeCpuSeconds(browser.child.pid) - idleBefore) / 3 * 100;

    const keys = [].concat(...Array(50).fill(['Right', 'Down', 'Left', 'Up']));
    const cpuBefore = treeCpuSeconds(browser.child.pid);
    const taskBefore = await taskSeconds(page);
    const framesBefore = await page.evaluate('Number(document.body.dataset.frames)');
    for (const key of keys) await page.press(key);
    await page.waitFor(`Number(document.body.dataset.frames) >= ${framesBefore + keys.length}`);
    const taskPerKey = (await taskSeconds(page) - taskBefore) / keys.length * 1000;
    const cpuPerKey = (treeCpuSeconds(browser.child.pid) - cpuBefore) / keys.length * 1000;

    // The page's own work for a key: the event, the game's move and the
    // canvas's new frame, without the browser's input path.
    const inPage = await page.evaluate(`(() => {
      const names = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'];
      const start = performance.now();
      for (let i = 0; i < 200; ++i) {
        window.dispatchEvent(new KeyboardEvent('keydown', { code: names[i % 4], key: names[i % 4] }));
      }
      return (performance.now() - start) / 200;
    })()`);
    await page.close();

    console.log('What the page loads');
    for (const s of sizes) console.log(`  ${s.name.padEnd(16)} ${kib(s.plain).padStart(10)} ${kib(s.gzip).padStart(10)} gzip`);
    const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
    const counted = sizes.filter((s) => s.name !== 'index.html');
    console.log(`  ${'script+module+art'.padEnd(16)} ${kib(sum(counted, 'plain')).padStart(10)} ` +
                `${kib(sum(counted, 'gzip')).padStart(10)} gzip (aim: under 250 KiB compressed)`);
    console.log(`  ${'all, with html'.padEnd(16)} ${kib(sum(sizes, 'plain')).padStart(10)} ` +
                `${kib(sum(sizes, 'gzip')).padStart(10)} gzip`);
    console.log(`Navigation to the splash's first frame, median of 7: ${median(firstFrame).toFixed(1)} ms ` +
                `(${firstFrame.map((v) => v.toFixed(0)).join(', ')}; aim: under 150 ms)`);
    console.log('Processor per key, 200 arrows in a 30x16 game:');
    console.log(`  the browser's processes together  ${cpuPerKey.toFixed(3)} ms`);
    console.log(`  the page's main thread (tasks)    ${taskPerKey.toFixed(3)} ms`);
    console.log(`  in the page, event to next wait   ${inPage.toFixed(3)} ms`);
    console.log(`Processor while the game waits (3 s, all processes): ${idleShare.toFixed(2)} %`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`web_bench: ${error.stack || error}`);
  process.exitCode = 1;
});
