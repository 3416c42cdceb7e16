#!/usr/bin/python3
"""What a packager and a new user meet: the command line, the manual pages,
the desktop entry and metainfo, the installed tree in two layouts, the
Debian package, and the Makefile's own targets.

    packaging.py [TEST...] --source DIR --build DIR --work DIR --xwindow BIN
    packaging.py --list

The tests are the methods of Packaging, run by harness.py (unittest); each
is skipped when a tool it needs is not installed."""
import configparser
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import types
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
import e2e  # noqa: E402
import harness  # noqa: E402

APP_ID = 'io.github.minefield_game.Minefield'


Failure = e2e.Failure


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise unittest.SkipTest('%s not installed' % ', '.join(missing))


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def no_display():
    env = dict(os.environ)
    for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'SDL_VIDEODRIVER'):
        env.pop(name, None)
    return env


def version(args):
    with open(os.path.join(args.source, 'CMakeLists.txt')) as f:
        for line in f:
            if line.startswith('project(Minefield VERSION '):
                return line.split()[2]
    raise Failure('no version in CMakeLists.txt')


def test_cli(args):
    game = os.path.join(args.build, 'src', 'app', 'minefield')
    replay = os.path.join(args.build, 'src', 'app', 'replay', 'minefield-replay')
    v = version(args)
    # (command, status, what standard output holds, whether standard error
    # holds exactly one line)
    cases = [
        ([game, '--version'], 0, 'minefield %s\n' % v, False),
        ([replay, '--version'], 0, 'minefield-replay %s\n' % v, False),
        ([game, '--help'], 0, 'Usage: minefield', False),
        ([game, '--bogus'], 2, '', True),
        ([game, 'extra'], 2, '', True),
        ([game, '--help=yes'], 2, '', True),
        ([game, '--version', '--nope'], 2, '', True),
        ([replay, '--help'], 0, 'Usage: minefield-replay', False),
        ([replay], 2, '', True),
    ]
    for cmd, status, out, one_error_line in cases:
        done = run(cmd, env=no_display(), stdin=subprocess.DEVNULL, timeout=10)
        name = ' '.join(os.path.basename(c) for c in cmd)
        if done.returncode != status:
            raise Failure('%s: status %d, not %d (%s)' % (name, done.returncode, status, done.stderr.strip()))
        if (out.endswith('\n') and done.stdout != out) or not done.stdout.startswith(out) or (not out and done.stdout):
            raise Failure('%s: standard output %r' % (name, done.stdout[:200]))
        if one_error_line != (done.stderr.count('\n') == 1 and done.stderr.endswith('\n')):
            raise Failure('%s: standard error %r' % (name, done.stderr))
        if not one_error_line and done.stderr:
            raise Failure('%s: standard error %r' % (name, done.stderr))
    help_text = run([game, '--help'], env=no_display()).stdout
    for part in ('F11', 'Ctrl+Pause', 'current folder', '255', '100', 'no display'):
        if part not in help_text:
            raise Failure('--help says nothing of %r' % part)
    # last-session lies beside the kept games' folder, not in it.
    if 'last-session beside that folder' not in ' '.join(help_text.split()):
        raise Failure('--help misplaces last-session')


def test_docs(args):
    need('groff', 'man', 'desktop-file-validate', 'appstreamcli')
    data = os.path.join(args.source, 'data')
    # What the game reads from the environment is in its manual's ENVIRONMENT.
    with open(os.path.join(data, 'minefield.6'), encoding='utf-8') as f:
        environment = f.read().split('.SH ENVIRONMENT', 1)[-1].split('.SH ', 1)[0]
    for name in ('XDG_STATE_HOME', 'HOME', 'SDL_VIDEODRIVER'):
        if '.B ' + name + '\n' not in environment:
            raise Failure('minefield(6) ENVIRONMENT lacks ' + name)
    for page in ('minefield.6', 'minefield-replay.6'):
        path = os.path.join(data, page)
        for cmd in (['groff', '-ww', '-z', '-man', path], ['man', '--warnings', '-E', 'UTF-8', '-l', path]):
            done = run(cmd, env=dict(os.environ, MANWIDTH='80', LC_ALL='C.UTF-8'))
            if done.returncode != 0 or done.stderr:
                raise Failure('%s: %s' % (' '.join(cmd[:2]), done.stderr.strip() or done.returncode))
    desktop = os.path.join(data, APP_ID + '.desktop')
    done = run(['desktop-file-validate', desktop])
    if done.returncode != 0 or done.stdout or done.stderr:
        raise Failure('desktop-file-validate: ' + (done.stdout + done.stderr).strip())
    done = run(['appstreamcli', 'validate', '--no-net', '--explain', os.path.join(data, APP_ID + '.metainfo.xml')])
    if done.returncode != 0 or ' W: ' in done.stdout or '\nW: ' in '\n' + done.stdout:
        raise Failure('appstreamcli: ' + done.stdout + done.stderr)
    check_desktop_entry(desktop)
    check_metainfo(args, os.path.join(data, APP_ID + '.metainfo.xml'))


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding='utf-8')
    return entry['Desktop Entry']


def check_desktop_entry(path):
    """What a dock and a launcher's search need beyond what the validator
    asks: the window's class (checked against the running game by the
    install tests) and words to find the game by."""
    entry = desktop_entry(path)
    if entry.get('StartupWMClass') != 'minefield':
        raise Failure('the desktop entry names the window class %r, not minefield' % entry.get('StartupWMClass'))
    words = [w for w in entry.get('Keywords', '').split(';') if w]
    if 'minesweeper' not in words:
        raise Failure('the desktop entry has no Keywords to find the game by: %r' % words)


def check_metainfo(args, path):
    """What a software centre shows and Flathub asks for: a content rating,
    the keyboard the game can't be played without, screenshots that exist."""
    root = ElementTree.parse(path).getroot()
    rating = root.find('content_rating')
    if rating is None or rating.get('type') != 'oars-1.1':
        raise Failure('the metainfo has no OARS 1.1 content rating')
    for attribute in rating.findall('content_attribute'):
        if attribute.text not in ('none', 'mild'):
            raise Failure('content rating %s is %s' % (attribute.get('id'), attribute.text))
    if [c.text for c in root.findall('requires/control')] != ['keyboard']:
        raise Failure('the metainfo does not require a keyboard')
    images = [image.text.strip() for image in root.findall('screenshots/screenshot/image')]
    if not images or len(root.findall("screenshots/screenshot[@type='default']")) != 1:
        raise Failure('the metainfo has no default screenshot')
    for image in images:
        name = re.sub(r'^.*/docs/screenshots/', '', image)
        if name == image or not os.path.isfile(os.path.join(args.source, 'docs', 'screenshots', name)):
            raise Failure('screenshot %s is not one of docs/screenshots' % image)


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def expected_files(bindir, datadir):
    files = {bindir + '/minefield', bindir + '/minefield-replay',
             'share/man/man6/minefield.6', 'share/man/man6/minefield-replay.6',
             'share/applications/%s.desktop' % APP_ID, 'share/metainfo/%s.metainfo.xml' % APP_ID,
             'share/icons/hicolor/scalable/apps/%s.svg' % APP_ID}
    for size in (16, 24, 32, 48, 64, 128, 256):
        files.add('share/icons/hicolor/%dx%d/apps/%s.png' % (size, size, APP_ID))
    for picture in ('bomb', 'kelvarn', 'menu', 'menu2', 'help', 'PANEL', 'KLETKA', 'OPCLET', 'mina', 'POPAL'):
        files.add('%s/minefield/%s.vlk' % (datadir, picture))
    return files


def check_tree(root, files):
    have = files_under(root)
    missing = sorted(f for f in files if f not in have and f + '.gz' not in have)
    if missing:
        raise Failure('%s lacks %s' % (root, ', '.join(missing)))


def check_runs_from_elsewhere(args, game, replay, work):
    """The installed programs find their pictures from another folder: the
    runner's screen equals the build's, and the game's window shows it."""
    elsewhere = tempfile.mkdtemp(dir=work)
    got = os.path.join(work, 'installed.png')
    want = os.path.join(work, 'built.png')
    built_replay = os.path.join(args.build, 'src', 'app', 'replay', 'minefield-replay')
    done = run([replay, '--keys', 'Enter', '--screen', got], cwd=elsewhere)
    if done.returncode != 0:
        raise Failure('installed minefield-replay: ' + done.stderr.strip())
    subprocess.run([built_replay, '--art', os.path.join(args.build, 'art'), '--keys', 'Enter', '--screen', want],
                   check=True)
    with open(got, 'rb') as a, open(want, 'rb') as b:
        if a.read() != b.read():
            raise Failure('the installed runner shows another screen than the build')
    if shutil.which('Xvfb') is None:
        return
    xserver = e2e.XServer()
    try:
        game_args = types.SimpleNamespace(game=game, art=elsewhere, xwindow=args.xwindow)
        compare = types.SimpleNamespace(replay=built_replay, art=os.path.join(args.build, 'art'), out=work,
                                        xwindow=args.xwindow)
        running = e2e.Game(game_args, xserver)
        try:
            e2e.wait_for_screen(compare, running.env, running.window, '', 'installed splash', work)
            check_window_class(args, running)
        finally:
            running.process.terminate()
            status, _, err = running.end()
        if status != 255:
            raise Failure('installed game ended with %d: %s' % (status, err.strip()))
    finally:
        xserver.close()


def check_window_class(args, running):
    """The window's class is the one the desktop entry names, so that a dock
    ties the window to its launcher."""
    want = desktop_entry(os.path.join(args.source, 'data', APP_ID + '.desktop')).get('StartupWMClass')
    done = run(['xprop', '-id', running.window, 'WM_CLASS'], env=running.env)
    found = re.findall(r'"([^"]*)"', done.stdout)
    if done.returncode != 0 or len(found) != 2 or found[1] != want:
        raise Failure('the window\'s class is %s, the desktop entry says %r' % (done.stdout.strip() or done.stderr, want))


def folders_under(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, names, _ in os.walk(root) for name in names)


def test_install(args):
    need('cmake')
    work = tempfile.mkdtemp(dir=args.work)
    try:
        # The default layout, from this build, staged under DESTDIR; then
        # make uninstall's script takes every file away again.
        stage = os.path.join(work, 'default')
        done = run(['cmake', '--install', args.build], env=dict(os.environ, DESTDIR=stage))
        if done.returncode != 0:
            raise Failure('cmake --install: ' + done.stderr)
        prefix = stage + run(['cmake', '-L', '-N', args.build]).stdout.split('CMAKE_INSTALL_PREFIX:PATH=')[1].split()[0]
        check_tree(prefix, expected_files('bin', 'share'))
        check_runs_from_elsewhere(args, prefix + '/bin/minefield', prefix + '/bin/minefield-replay', work)
        manifest = os.path.join(args.build, 'install_manifest.txt')
        done = run([os.path.join(args.source, 'scripts', 'uninstall'), manifest], env=dict(os.environ, DESTDIR=stage))
        if done.returncode != 0 or files_under(stage):
            raise Failure('uninstall left %s %s' % (sorted(files_under(stage)), done.stderr))
        # Every folder was made by the install: none is left.
        if folders_under(stage):
            raise Failure('uninstall left the folders %s' % ', '.join(folders_under(stage)))
        # Folders that were there before, another program's or empty, are
        # shared: they stay, and only they.
        shared = os.path.join(work, 'shared')
        there = [os.path.relpath(prefix, stage) + '/' + f for f in ('bin', 'share/applications')]
        for folder in there:
            os.makedirs(os.path.join(shared, folder))
        with open(os.path.join(shared, there[0], 'other-program'), 'w'):
            pass
        before = folders_under(shared)
        for command in (['cmake', '--install', args.build], [os.path.join(args.source, 'scripts', 'uninstall'), manifest]):
            done = run(command, env=dict(os.environ, DESTDIR=shared))
            if done.returncode != 0:
                raise Failure('%s: %s' % (' '.join(command), done.stderr))
        if folders_under(shared) != before or files_under(shared) != {there[0] + '/other-program'}:
            raise Failure('uninstall over shared folders left %s and %s, not %s' % (
                folders_under(shared), sorted(files_under(shared)), before))

        # Debian's games layout, in a build of its own.
        build = os.path.join(work, 'games-build')
        prefix = os.path.join(work, 'games')
        subprocess.run(['cmake', '-S', args.source, '-B', build, '-G', 'Ninja', '-DMINEFIELD_TESTS=OFF',
                        '-DCMAKE_INSTALL_PREFIX=' + prefix, '-DCMAKE_INSTALL_BINDIR=games',
                        '-DCMAKE_INSTALL_DATADIR=share/games'], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(['cmake', '--build', build, '-j', str(args.jobs), '--target', 'minefield_game',
                        'minefield-replay'], check=True, stdout=subprocess.DEVNULL)
        done = run(['cmake', '--install', build])
        if done.returncode != 0:
            raise Failure('cmake --install (games layout): ' + done.stderr)
        check_tree(prefix, expected_files('games', 'share/games'))
        if os.path.exists(os.path.join(prefix, 'share', 'games', 'applications')):
            raise Failure('the desktop entry went under share/games')
        # Moved after the install, so only the path relative to the
        # executable can find the pictures.
        moved = os.path.join(work, 'moved')
        os.rename(prefix, moved)
        check_runs_from_elsewhere(args, moved + '/games/minefield', moved + '/games/minefield-replay', work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_deb(args):
    need('dpkg-buildpackage', 'dh', 'lintian', 'fakeroot')
    work = tempfile.mkdtemp(dir=args.work)
    try:
        out = os.path.join(work, 'deb')
        done = run([os.path.join(args.source, 'scripts', 'deb'), out])
        print(done.stdout, done.stderr)
        if done.returncode != 0:
            raise Failure('scripts/deb failed (lintian or the build; output above)')
        if 'root privileges' in done.stdout + done.stderr:
            raise Failure('lintian warned about root, which make deb takes care of')
        v = version(args)
        arch = run(['dpkg', '--print-architecture']).stdout.strip()
        deb = os.path.join(out, 'minefield_%s_%s.deb' % (v, arch))
        for name in ('minefield_%s.dsc' % v, 'minefield_%s.tar.xz' % v):
            if not os.path.exists(os.path.join(out, name)):
                raise Failure('no source package: ' + name)
        listed = run(['dpkg-deb', '-c', deb]).stdout
        files = {line.split()[-1].lstrip('./') for line in listed.splitlines() if not line.endswith('/')}
        want = {'usr/' + f for f in expected_files('games', 'share/games')}
        want |= {'usr/share/doc/minefield/copyright', 'usr/share/doc/minefield/changelog.gz'}
        want = {f + '.gz' if f.startswith('usr/share/man/') else f for f in want}
        if files != want:
            raise Failure('package files: extra %s, missing %s' % (sorted(files - want), sorted(want - files)))
        unpacked = os.path.join(work, 'root')
        subprocess.run(['dpkg-deb', '-x', deb, unpacked], check=True)
        check_runs_from_elsewhere(args, unpacked + '/usr/games/minefield', unpacked + '/usr/games/minefield-replay',
                                  work)
        # Built again, in another folder (as from another checkout): the
        # same bytes, the packages and the source package.
        again = os.path.join(work, 'again', 'elsewhere')
        done = run([os.path.join(args.source, 'scripts', 'deb'), again])
        if done.returncode != 0:
            raise Failure('scripts/deb failed the second time: ' + done.stdout + done.stderr)
        built = sorted(n for n in os.listdir(out) if n.endswith(('.deb', '.tar.xz', '.dsc')))
        differ = [n for n in built if not same_bytes(os.path.join(out, n), os.path.join(again, n))]
        if differ:
            raise Failure('two builds of the package differ in %s' % ', '.join(differ))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def same_bytes(a, b):
    if not os.path.exists(b):
        return False
    with open(a, 'rb') as first, open(b, 'rb') as second:
        return first.read() == second.read()


def make(args, *words, **kw):
    """make in the source tree, as a user runs it (not inside ctest's make)."""
    env = dict(os.environ)
    for name in ('MAKEFLAGS', 'MAKELEVEL', 'MFLAGS', 'MAKEOVERRIDES'):
        env.pop(name, None)
    return run(['make', '--no-print-directory', '-C', args.source, *words], env=env, **kw)


def test_make(args):
    need('make', 'python3')
    # make help lists every target the Makefile declares.
    with open(os.path.join(args.source, 'Makefile')) as f:
        phony = re.search(r'^\.PHONY:(.*)$', f.read(), re.M).group(1).split()
    done = make(args, 'help')
    listed = {line.split()[0] for line in done.stdout.splitlines()[1:] if line.strip()}
    missing = sorted(set(phony) - listed)
    if done.returncode != 0 or missing:
        raise Failure('make help (status %d) leaves out %s' % (done.returncode, ', '.join(missing)))
    # Every target that builds named targets names some (make play-build
    # alone once passed cmake a --target with none).
    for target in ('play-build', 'release-build', 'play', 'install'):
        done = make(args, '-n', target)
        for line in done.stdout.splitlines():
            words = line.split()
            if 'cmake' in line and '--target' in words:
                after = words[words.index('--target') + 1:]
                if not after or after[0].startswith('-'):
                    raise Failure('make %s builds no target: %s' % (target, line.strip()))
    # make serve on a port in use: one line, no traceback. The page is not
    # built for it (-o web), as the port is refused before a file is read.
    with socket.socket() as busy:
        busy.bind(('127.0.0.1', 0))
        busy.listen()
        port = busy.getsockname()[1]
        done = make(args, '-o', 'web', 'serve', 'WEB_PORT=%d' % port, 'WEB_BUILD=' + args.work, timeout=30)
    said = [line for line in done.stderr.splitlines() if not line.startswith('make')]
    if done.returncode == 0 or 'Traceback' in done.stderr or len(said) != 1 or str(port) not in said[0]:
        raise Failure('make serve on a port in use: status %d, %r' % (done.returncode, done.stderr))


def add_options(parser):
    parser.add_argument('--source', required=True)
    parser.add_argument('--build', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--xwindow', required=True)
    parser.add_argument('--jobs', type=int, default=2)


class Packaging(unittest.TestCase):
    args = None

    @classmethod
    def setUpClass(cls):
        os.makedirs(cls.args.work, exist_ok=True)

    def test_cli(self):
        test_cli(self.args)

    def test_docs(self):
        test_docs(self.args)

    def test_install(self):
        test_install(self.args)

    def test_deb(self):
        test_deb(self.args)

    def test_make(self):
        test_make(self.args)


if __name__ == '__main__':
    sys.exit(harness.main(Packaging, add_options))
