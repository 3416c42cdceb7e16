#!/usr/bin/python3
"""The minefield-replay examples of README.md and the runner's manual page,
run as they are written (with the build's runner): each ends with status 0,
and a --screen it writes shows what the text says it shows, a game (the
play panel at the top), not a menu.

    doc_examples.py SOURCE_DIR RUNNER"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import pictures  # noqa: E402


def readme_examples(text):
    """The indented command lines that start with minefield-replay, their
    continuation lines joined."""
    commands = []
    lines = text.split('\n')
    for i, line in enumerate(lines):
        if not re.match(r'    (\S*/)?minefield-replay --seed', line):
            continue
        command = line.strip()
        while command.endswith('\\'):
            i += 1
            command = command[:-1] + ' ' + lines[i].strip()
        commands.append(command)
    return commands


def manual_examples(text):
    """The commands of the manual page's EXAMPLE section, its escapes undone."""
    section = text.split('.SH EXAMPLE', 1)[1].split('.SH ', 1)[0]
    commands = []
    for block in re.findall(r'\.EX\n(.*?)\n\.EE', section, re.S):
        plain = block.replace('\\-', '-').replace('\\(aq', "'").replace('\\(mu', 'x')
        commands.append(plain.replace('\\e\n', ' ').replace('\n', ' '))
    return commands


def shows_a_game(path):
    """The play panel, light grey, fills most of the rows above the board;
    the menus have the dark backdrop there."""
    width, height, rows = pictures.read_png_rgb(path)
    grey = sum(1 for y in range(2, 50) for x in range(width) if rows[y][x] == (0xAA, 0xAA, 0xAA))
    return grey > width * 48 // 2


def main():
    source, runner = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, 'README.md'), encoding='utf-8') as f:
        examples = [('README.md', c) for c in readme_examples(f.read())]
    with open(os.path.join(source, 'data', 'minefield-replay.6'), encoding='utf-8') as f:
        examples += [('minefield-replay.6', c) for c in manual_examples(f.read())]
    if len(examples) < 2:
        print('FAILED: no examples found')
        return 1
    failed = 0
    for where, command in examples:
        words = shlex.split(command)
        with tempfile.TemporaryDirectory() as work:
            done = subprocess.run([runner] + words[1:], cwd=work, capture_output=True, text=True)
            wrong = []
            if done.returncode != 0:
                wrong.append('status %d: %s' % (done.returncode, done.stderr.strip()))
            if '--screen' in words:
                screen = os.path.join(work, words[words.index('--screen') + 1])
                if not os.path.exists(screen) or not shows_a_game(screen):
                    wrong.append('--screen shows no game')
        if wrong:
            failed += 1
            print('FAILED: %s: %s: %s' % (where, command, '; '.join(wrong)))
        else:
            print('ok: %s: %s' % (where, command))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
