// Writes the closure compiler's externs for the module's glue: the page's
// functions that the module's EM_JS calls (MinefieldPage.NAME in the C++
// sources given), so that the compiler keeps their names.
//   node page_externs.js OUT.js SOURCE...
import fs from 'fs';

const [out, ...sources] = process.argv.slice(2);
const names = new Set();
for (const source of sources) {
  for (const found of fs.readFileSync(source, 'utf8').matchAll(/\bMinefieldPage\.(\w+)/g)) names.add(found[1]);
}
const lines = ['// Written by page_externs.js at build time.', '/** @externs */', 'var MinefieldPage = {};'];
for (const name of [...names].sort()) lines.push(`MinefieldPage.${name} = function () {};`);
fs.writeFileSync(out, lines.join('\n') + '\n');
