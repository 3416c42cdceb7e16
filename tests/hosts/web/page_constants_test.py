#!/usr/bin/env python3
"""What the page shares with the game's module comes from the C++ headers
alone: the files tools/page_constants writes hold every constant the page's
modules read, the text screen's colour classes are the VGA colours, the
palettes begin with the VGA's, the page
loads them before its script, and neither index.html nor a module holds a
number or colour of its own for them.

    page_constants_test.py --tool PAGE_CONSTANTS --page src/app/web

Exits 77 (skipped) without node."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def constants(tool, folder):
    js, css = os.path.join(folder, 'constants.js'), os.path.join(folder, 'colours.css')
    subprocess.run([tool, js, css], check=True)
    # As a browser runs it: a classic script whose var is a global.
    script = ("const vm = require('vm'), fs = require('fs'); const page = {};"
              "vm.runInNewContext(fs.readFileSync(process.argv[1], 'utf8'), page);"
              "console.log(JSON.stringify(page.MinefieldConstants));")
    done = subprocess.run(['node', '-e', script, js], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError('constants.js does not run: ' + done.stderr)
    with open(css) as f:
        return json.loads(done.stdout), f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--tool', required=True)
    parser.add_argument('--page', required=True)
    args = parser.parse_args()
    if shutil.which('node') is None:
        print('skipped: node not installed')
        return SKIP
    # The page's modules: every script beside index.html but the build's
    # own (finish_site.js) and the worker, which reads no constant.
    modules = {}
    for name in sorted(os.listdir(args.page)):
        if name.endswith('.js') and name not in ('finish_site.js', 'sw.js'):
            with open(os.path.join(args.page, name)) as f:
                modules[name] = f.read()
    with open(os.path.join(args.page, 'index.html')) as f:
        index = f.read()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        shared, css = constants(args.tool, folder)
    # Each constant a module reads is there (a missing one reads as
    # undefined and quietly drops a modifier or a flag).
    for module, text in modules.items():
        for name in sorted(set(re.findall(r'\bC\.(\w+)', text))):
            if shared.get(name) is None:
                failures.append('%s reads C.%s, which constants.js does not define' % (module, name))
        if re.search(r'\bC\.', text) and 'MinefieldConstants' not in text:
            failures.append('%s reads C. but not from MinefieldConstants' % module)
    if 'page.js' not in modules or not any('MinefieldConstants' in text for text in modules.values()):
        failures.append('no module reads MinefieldConstants')
    # The text screen's classes, in the VGA colours by number.
    palette = shared.get('vgaPalette', [])
    rules = dict(re.findall(r'\.([fb]\d+) \{ (?:color|background): (#[0-9A-F]{6}) \}', css))
    want = {'f%d' % i: palette[i] for i in range(16) if i < len(palette)}
    want.update({'b%d' % i: palette[i] for i in range(8) if i < len(palette)})
    if len(palette) != 16 or rules != want:
        failures.append('colours.css is not the 16 VGA colours and 8 backgrounds: %s' % sorted(rules.items()))
    # The palettes, the VGA's first: sixteen colours each, named apart.
    palettes = shared.get('palettes', [])
    if not palettes or palettes[0].get('colours') != palette or \
            any(len(p.get('colours', [])) != 16 for p in palettes) or \
            len({p.get('name') for p in palettes}) != len(palettes):
        failures.append('the palettes are not the VGA\'s first, then others of 16 colours: %s' % palettes)
    # The page loads them first, and keeps no copy of its own.
    scripts = re.findall(r'<script[^>]* src="([^"]+)"', index)
    if 'constants.js' not in scripts or 'page.js' not in scripts or \
            scripts.index('constants.js') > scripts.index('page.js'):
        failures.append('index.html does not load constants.js before page.js: %s' % scripts)
    if not re.search(r'<link rel="stylesheet" href="colours.css">', index):
        failures.append('index.html does not link colours.css')
    for name, text in [('index.html', index)] + list(modules.items()):
        for pattern, what in ((r'\b(640|480)\b', 'the screen size'), (r'\.[fb]\d+\s*\{', 'a colour class')):
            found = re.search(pattern, text)
            if found:
                failures.append('%s holds %s of its own: %r' % (name, what, found.group(0)))
    for failure in failures:
        print('FAIL: ' + failure)
    if not failures:
        print('ok: %d constants, %d colour classes' % (len(shared), len(rules)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
