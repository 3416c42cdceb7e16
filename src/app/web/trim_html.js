// Writes the page's HTML as sent: its comments (HTML's, and CSS's in its
// style) and each line's indentation left out, nothing else changed; a
// line break stays where one was, so the text reads the same.
//   node trim_html.js IN.html OUT.html
import fs from 'fs';

const [input, output] = process.argv.slice(2);
let html = fs.readFileSync(input, 'utf8');
if (/<(pre|textarea)\b[^>]*>[^<]/.test(html)) throw new Error(`${input}: text in a <pre> would lose its indentation`);
html = html.replace(/<!--[\s\S]*?-->/g, '')
  .replace(/<style>[\s\S]*?<\/style>/g, (style) => style.replace(/\/\*[\s\S]*?\*\//g, ''))
  .split('\n').map((line) => line.trim()).filter((line) => line !== '').join('\n') + '\n';
fs.writeFileSync(output, html);
