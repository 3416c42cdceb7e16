// Replay links (src/app/web/links.js): a link too long for a server's
// limit keeps its query after the #, and the page reads the query from
// either. (What a query means the module reads, as the runner reads its
// options.)
import assert from 'node:assert';
import { test } from 'node:test';

import { linkWith, pageQuery } from '../../../src/app/web/links.js';

test('a long link keeps its query after the #, which no server sees; the page reads either', () => {
  const base = 'http://127.0.0.1:8000/';
  const short = '?seed=0&keys=Enter';
  assert.strictEqual(linkWith(base, short), base + short);
  const long = '?clock=1&keys=' + 'Right%20'.repeat(1000);
  const link = linkWith(base, long);
  assert.strictEqual(link, base + '#' + long.slice(1));
  assert.ok(link.length > 8000);
  assert.strictEqual(linkWith(base, ''), '', 'no query: no link');
  // Read back as the page is opened with them.
  const opened = (url) => { const u = new URL(url); return pageQuery({ search: u.search, hash: u.hash }); };
  assert.strictEqual(opened(linkWith(base, short)), short);
  assert.strictEqual(opened(link), long);
  assert.strictEqual(opened(base), '');
  assert.strictEqual(opened(base + '#'), '');
});
