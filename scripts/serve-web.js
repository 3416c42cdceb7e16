#!/usr/bin/env node
// Serves the web page's folder on 127.0.0.1: each file's brotli- or
// gzip-compressed copy (FILE.br, FILE.gz, made by the page's build) to a
// browser that takes it, with the file's own type; nothing kept in the browser's HTTP cache, so a
// new build is seen at once (the page's service worker keeps it offline).
//   node scripts/serve-web.js --site build-web/site [--port 8000]   (make serve)
// The browser tests and the benchmark call serve() at a free port.
'use strict';

const http = require('http');
const path = require('path');
const sirv = require('sirv');

function serve(site, port = 0) {
  const files = sirv(path.resolve(site), { dev: true, brotli: true, gzip: true, etag: true });
  // A replay link's keys are in its query: headers up to 1 MB, not Node's
  // 16 KB (the page puts a longer link's keys in the # besides).
  const server = http.createServer({ maxHeaderSize: 1 << 20 }, (request, response) => files(request, response));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(), server });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const argv = process.argv.slice(2);
  const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
  const port = Number(option('--port', '8000'));
  serve(option('--site', 'build-web/site'), port).then((server) => {
    console.log(`Minefield in a browser: open ${server.url} (Ctrl+C stops the server)`);
  }, (error) => {
    const why = error.code === 'EADDRINUSE' ? `port ${port} is in use: choose another, e.g. make serve WEB_PORT=${port + 1}`
      : error.message;
    console.error(`serve: ${why}`);
    process.exitCode = 1;
  });
}
