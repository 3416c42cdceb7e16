// The runner's outputs on the page, for tools: its --report and --console
// files and the screen's colour numbers (base64), each in a hidden <pre>
// of its own. Fetched by page.js when a link asks for them.
function base64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export function dump(report, pixels, console) {
  const contents = { report, screen: base64(pixels), console };
  for (const id of Object.keys(contents)) {
    let pre = document.getElementById(id);
    if (!pre) {
      pre = document.createElement('pre');
      pre.id = id;
      pre.hidden = true;
      document.body.appendChild(pre);
    }
    pre.textContent = contents[id];
  }
  document.body.dataset.dumps = String(Number(document.body.dataset.dumps || 0) + 1);
}
