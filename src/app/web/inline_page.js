// Writes the page as served: index.html with what it needs before its
// first frame and is small put in its place (the constants and the text
// screen's colours, both written at build time), so that no fetch of them
// holds the page's scripts back; page.js and the module are fetched.
//   node inline_page.js INDEX_HTML SITE
import fs from 'fs';
import path from 'path';

const [source, site] = process.argv.slice(2);
let html = fs.readFileSync(source, 'utf8');
const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');
const inline = (tag, replacement) => {
  if (!html.includes(tag)) throw new Error(`inline_page: ${source} has no ${tag}`);
  html = html.replace(tag, () => replacement);
};
// Neither can end its element early: no "</" in either.
for (const name of ['colours.css', 'constants.js']) {
  if (read(name).includes('</')) throw new Error(`inline_page: ${name} holds "</"`);
}
inline('<link rel="stylesheet" href="colours.css">', `<style>\n${read('colours.css')}</style>`);
inline('<script src="constants.js" defer onerror="failed(this)"></script>', `<script>\n${read('constants.js')}</script>`);
fs.writeFileSync(path.join(site, 'index.html'), html);
