// Writes the page's HTML as sent: its comments (HTML's, and CSS's in its
// style), each line's indentation and its style's spaces left out, and the small files it
// names given as NAME=PATH written into it (a stylesheet as a <style>, a
// classic script as the script itself, which runs where it stands, in the
// same order), so they come with the page; a line break stays where one
// was, so the text reads the same.
//   node trim_html.js IN.html OUT.html [NAME=PATH...]
import fs from 'fs';

const [input, output, ...inlined] = process.argv.slice(2);
let html = fs.readFileSync(input, 'utf8');
if (/<(pre|textarea)\b[^>]*>[^<]/.test(html)) throw new Error(`${input}: text in a <pre> would lose its indentation`);
// A style's comments left out, and the spaces around its braces,
// semicolons and commas and after its colons (none stands in a selector
// here: a test of the layout would show it).
function trimStyle(css) {
  return css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s*([{};])\s*/g, '$1').replace(/,\s+/g, ',')
    .replace(/:\s+/g, ':').replace(/;}/g, '}');
}
html = html.replace(/<!--[\s\S]*?-->/g, '')
  .replace(/<style>([\s\S]*?)<\/style>/g, (all, css) => `<style>${trimStyle(css)}</style>`);
for (const pair of inlined) {
  const [name, file] = pair.split('=');
  const text = fs.readFileSync(file, 'utf8');
  const escaped = name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const link = new RegExp(`<link rel="stylesheet" href="${escaped}">`);
  const script = new RegExp(`<script src="${escaped}"[^>]*></script>`);
  if (link.test(html)) {
    html = html.replace(link, () => `<style>${trimStyle(text)}</style>`);
  } else if (script.test(html) && !/<\/script/i.test(text)) {
    html = html.replace(script, () => `<script>\n${text.replace(/^\s*\/\/.*$/mg, '')}</script>`);
  } else {
    throw new Error(`${input}: no stylesheet or script ${name} to write in`);
  }
}
html = html.split('\n').map((line) => line.trim()).filter((line) => line !== '').join('\n') + '\n';
fs.writeFileSync(output, html);
