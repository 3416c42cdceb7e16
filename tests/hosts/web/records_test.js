// The page's Records view: the figures of the games kept in the browser,
// computed by the history's own code in the page's records module, are the
// ones minefield-replay --summary --json gives for the same sessions; each
// record links to its game, and each level has its chart of winning times.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { after, before, describe, test } = require('node:test');

const web = require('./support');

let browser;
before(async () => { browser = await web.setUp(); });
after(async () => { await browser.close(); });

describe('the Records view', () => {
  test('shows the figures minefield-replay --summary --json gives for the games kept', async () => {
    const played = fs.mkdtempSync(path.join(web.workFolder(), 'played-'));
    const player = spawnSync(process.env.MINEFIELD_PLAYER, ['--art', web.options.art, '--out', played, '--sessions',
                                                            '16', '--keys', '600', '--jobs', '4'], { encoding: 'utf8' });
    assert.strictEqual(player.status, 0, player.stderr);
    const texts = [];
    for (let seed = 1; seed <= 16; ++seed) texts.push(fs.readFileSync(path.join(played, `player-${seed}.session`), 'utf8'));
    const page = await browser.newPage(1000, 800);
    await page.goto(`${browser.url}manifest.webmanifest`);
    await page.evaluate((games) => {
      const ids = games.map((text, i) => 1700000000000 + i);
      games.forEach((text, i) => localStorage.setItem(`minefield-game-${ids[i]}`, text));
    }, texts);
    // The games kept, oldest first: each under its start.
    const keptIds = () => Object.keys(localStorage).map((key) => /^minefield-game-(\d+)$/.exec(key))
      .filter(Boolean).map((found) => Number(found[1])).sort((a, b) => a - b);
    // The page's own game is kept too once it waits at the splash.
    await page.goto(browser.url);
    await page.waitForFunction(`(${keptIds})().length === 17`);
    await page.click('#show-records');
    await page.waitForSelector('#records-table', { timeout: 60000 });
    const kept = await page.evaluate(`(${keptIds})().map((id) => localStorage.getItem('minefield-game-' + id))`);
    const shown = await page.evaluate(() => [...document.querySelectorAll('#records-table tbody tr')].map((row) => {
      const level = { level: Number(row.dataset.level) };
      for (const td of row.querySelectorAll('td[data-value]')) level[td.dataset.field] = Number(td.dataset.value);
      level.links = [...row.querySelectorAll('a')].map((a) => Number(a.dataset.game));
      level.wins = Number(row.querySelector('svg').dataset.wins);
      return level;
    }));
    const files = kept.map((text, i) => {
      const file = path.join(played, `kept-${String(i).padStart(3, '0')}.session`);
      fs.writeFileSync(file, text);
      return file;
    });
    const summary = spawnSync(web.options.replay, ['--art', web.options.art, '--summary', '--json', ...files],
                              { encoding: 'utf8' });
    assert.strictEqual(summary.status, 0, summary.stderr);
    const lines = summary.stdout.split('\n').filter((line) => line).map((line) => JSON.parse(line));
    const games = lines.filter((o) => o.kind === 'game');
    const want = lines.filter((o) => o.kind === 'level').map((level) => {
      const w = { level: level.level, played: level.played, won: level.won, lost: level.lost };
      if (level.win_rate !== null) w.win_rate = level.win_rate;
      if (level.best_time) w.best_time = level.best_time.ms;
      if (level.best_three_bv_per_s) w.best_three_bv_per_s = level.best_three_bv_per_s.three_bv_per_s;
      if (level.best_time_no_flag) w.best_time_no_flag = level.best_time_no_flag.ms;
      w.longest_run = level.longest_run;
      w.links = [level.best_time, level.best_three_bv_per_s, level.best_time_no_flag].filter((r) => r)
        .map((r) => r.game);
      w.wins = 0;
      for (const game of games) {
        for (const board of game.boards || []) {
          if (board.level === level.level && board.end === 'won' && board.marks.length === 0) ++w.wins;
        }
      }
      return w;
    });
    assert.deepStrictEqual(shown, want);
    // Games of every kind: boards won at the first level, so its records
    // and its chart are there to compare.
    assert.ok(want[0].won > 0 && want[0].links.length > 0 && want[0].wins > 0, JSON.stringify(want[0]));
  });
});
