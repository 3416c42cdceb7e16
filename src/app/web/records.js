// The Records view: the figures of the games kept here, computed by the
// history's own C++ (records.cpp, in a worker of its own, so the game under
// way is left alone), shown as minefield --history shows them: each level's
// records, each linking to its game (its session, downloaded), and a small
// chart of each level's winning times over the games.
import { downloadText, keptGames, keptText } from './storage.js';

let worker = null;

// The kept games' figures: { games, levels } as minefield-replay --summary
// --json gives them, one object a game and one a level; and the texts.
export function keptRecords() {
  const texts = keptGames().map(keptText);
  if (!worker) worker = new Worker('records_worker.js');
  return new Promise((resolve, reject) => {
    worker.onmessage = (event) => {
      if (event.data.error) { reject(new Error(event.data.error)); return; }
      const lines = event.data.json.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
      resolve({ games: lines.filter((o) => o.kind === 'game'), levels: lines.filter((o) => o.kind === 'level'), texts });
    };
    worker.onerror = (event) => reject(new Error(event.message || 'the records could not be computed'));
    worker.postMessage(texts);
  });
}

// m:ss.hh, as the history prints a board's time.
export function boardTime(ms) {
  const two = (n) => String(n).padStart(2, '0');
  return `${Math.floor(ms / 60000)}:${two(Math.floor(ms / 1000) % 60)}.${two(Math.floor(ms / 10) % 100)}`;
}

function cell(row, field, text, value) {
  const td = document.createElement('td');
  td.dataset.field = field;
  if (value !== undefined && value !== null) td.dataset.value = String(value);
  if (text instanceof Node) td.append(text); else td.textContent = text;
  row.append(td);
  return td;
}

// A record's cell: its figure, a link that downloads its game.
function recordLink(record, text, texts, games) {
  if (!record) return '-';
  const link = document.createElement('a');
  link.href = '#';
  link.textContent = text;
  link.title = `game ${record.game}, ${record.when}: download it`;
  link.dataset.game = String(record.game);
  link.addEventListener('click', (event) => {
    event.preventDefault();
    const game = games[record.game - 1];
    downloadText(texts[record.game - 1], new Date(game.when.replace(' ', 'T')));
  });
  return link;
}

const SVG = 'http://www.w3.org/2000/svg';

// Each clean win's time of a level, game after game, as a line of dots.
function chart(level, games) {
  const times = [];
  for (const game of games) {
    for (const board of game.boards || []) {
      if (board.level === level.level && board.end === 'won' && board.marks.length === 0) times.push(board.ms);
    }
  }
  const svg = document.createElementNS(SVG, 'svg');
  const width = 240, height = 60, pad = 4;
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.setAttribute('width', String(width));
  svg.setAttribute('height', String(height));
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', `${level.name}: ${times.length} winning times`);
  svg.dataset.wins = String(times.length);
  if (!times.length) return svg;
  const most = Math.max(...times);
  const x = (i) => pad + (times.length === 1 ? 0 : (i * (width - 2 * pad)) / (times.length - 1));
  const y = (ms) => height - pad - (ms / most) * (height - 2 * pad);
  const line = document.createElementNS(SVG, 'polyline');
  line.setAttribute('points', times.map((ms, i) => `${x(i).toFixed(1)},${y(ms).toFixed(1)}`).join(' '));
  line.setAttribute('fill', 'none');
  line.setAttribute('stroke', '#5a5');
  svg.append(line);
  times.forEach((ms, i) => {
    const dot = document.createElementNS(SVG, 'circle');
    dot.setAttribute('cx', x(i).toFixed(1));
    dot.setAttribute('cy', y(ms).toFixed(1));
    dot.setAttribute('r', '2');
    dot.setAttribute('fill', '#8f8');
    const title = document.createElementNS(SVG, 'title');
    title.textContent = boardTime(ms);
    dot.append(title);
    svg.append(dot);
  });
  return svg;
}

// Fills the panel with the records of the games kept.
export async function showRecords(panel, setStatus) {
  const body = panel.querySelector('#records-body');
  body.textContent = 'Replaying the games kept…';
  let figures;
  try {
    figures = await keptRecords();
  } catch (error) {
    body.textContent = 'The records could not be computed: ' + error.message;
    return;
  }
  const { games, levels, texts } = figures;
  const table = document.createElement('table');
  table.id = 'records-table';
  const head = table.createTHead().insertRow();
  for (const name of ['Level', 'Played', 'Won', 'Lost', 'Won %', 'Best time', 'Best 3BV/s', 'No flag', 'Run',
                      'Winning times']) {
    const th = document.createElement('th');
    th.textContent = name;
    head.append(th);
  }
  const rows = table.createTBody();
  for (const level of levels) {
    const row = rows.insertRow();
    row.dataset.level = String(level.level);
    cell(row, 'name', level.name);
    cell(row, 'played', String(level.played), level.played);
    cell(row, 'won', String(level.won), level.won);
    cell(row, 'lost', String(level.lost), level.lost);
    cell(row, 'win_rate', level.win_rate === null ? '-' : `${Math.round(level.win_rate * 100)}%`, level.win_rate);
    const best = level.best_time, rate = level.best_three_bv_per_s, nf = level.best_time_no_flag;
    cell(row, 'best_time', recordLink(best, best && boardTime(best.ms), texts, games), best && best.ms);
    cell(row, 'best_three_bv_per_s', recordLink(rate, rate && rate.three_bv_per_s.toFixed(2), texts, games),
         rate && rate.three_bv_per_s);
    cell(row, 'best_time_no_flag', recordLink(nf, nf && boardTime(nf.ms), texts, games), nf && nf.ms);
    cell(row, 'longest_run', String(level.longest_run), level.longest_run);
    cell(row, 'chart', chart(level, games));
  }
  body.textContent = '';
  body.append(table);
  const note = document.createElement('p');
  note.textContent = `${games.length} game(s) kept. A record is a win with every flag right; a win by flags alone ` +
                     'or with a wrong flag, a board met before, a game continued from another and an easy board ' +
                     'take none. A record\'s figure downloads its game.';
  body.append(note);
  if (setStatus) setStatus('The records of the games kept here.');
}
