// Writes the page as served: index.html with what it needs before its
// first frame and is small put in its place (the constants and the text
// screen's colours, both written at build time), so that no fetch of them
// holds the page's scripts back; page.js and the module are fetched. Its
// comments (HTML's, and CSS's in its style), each line's indentation and
// its style's spaces are left out; a line break stays where one was, so
// the text reads the same.
//   node inline_page.js INDEX_HTML SITE
import fs from 'fs';
import path from 'path';

const [source, site] = process.argv.slice(2);
let html = fs.readFileSync(source, 'utf8');
if (/<(pre|textarea)\b[^>]*>[^<]/.test(html)) {
  throw new Error(`inline_page: ${source}: text in a <pre> would lose its indentation`);
}
const read = (name) => fs.readFileSync(path.join(site, name), 'utf8');
const inline = (tag, replacement) => {
  if (!html.includes(tag)) throw new Error(`inline_page: ${source} has no ${tag}`);
  html = html.replace(tag, () => replacement);
};
// A style's comments left out, and the spaces around its braces,
// semicolons and commas and after its colons (none stands in a selector
// here: the tests of the layout would show it).
function trimStyle(css) {
  return css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s*([{};])\s*/g, '$1').replace(/,\s+/g, ',')
    .replace(/:\s+/g, ':').replace(/;}/g, '}');
}
// Neither can end its element early: no "</" in either.
for (const name of ['colours.css', 'constants.js']) {
  if (read(name).includes('</')) throw new Error(`inline_page: ${name} holds "</"`);
}
html = html.replace(/<!--[\s\S]*?-->/g, '')
  .replace(/<style>([\s\S]*?)<\/style>/g, (all, css) => `<style>${trimStyle(css)}</style>`);
inline('<link rel="stylesheet" href="colours.css">', `<style>${trimStyle(read('colours.css'))}</style>`);
inline('<script src="constants.js" defer onerror="failed(this)"></script>',
       `<script>\n${read('constants.js').replace(/^\s*\/\/.*$/mg, '')}</script>`);
html = html.split('\n').map((line) => line.trim()).filter((line) => line !== '').join('\n') + '\n';
fs.writeFileSync(path.join(site, 'index.html'), html);
