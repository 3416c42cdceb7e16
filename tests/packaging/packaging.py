#!/usr/bin/env python3
"""What a packager and a new user meet: the command line, the manual pages,
the desktop entry and metainfo, the installed tree in two layouts, and the
Debian package.

    packaging.py TEST --source DIR --build DIR --work DIR

Exits 77 (skipped) when a tool the test needs is not installed."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
import e2e  # noqa: E402

SKIP = 77
APP_ID = 'io.github.minefield_game.Minefield'


class Failure(Exception):
    pass


def need(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print('skipped: %s not installed' % ', '.join(missing))
        sys.exit(SKIP)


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


def test_docs(args):
    need('groff', 'man', 'desktop-file-validate', 'appstreamcli')
    data = os.path.join(args.source, 'data')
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
        finally:
            running.process.terminate()
            status, _, err = running.end()
        if status != 255:
            raise Failure('installed game ended with %d: %s' % (status, err.strip()))
    finally:
        xserver.close()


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
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('test', choices=['cli', 'docs', 'install', 'deb'])
    parser.add_argument('--source', required=True)
    parser.add_argument('--build', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--xwindow', required=True)
    parser.add_argument('--jobs', type=int, default=2)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    try:
        globals()['test_' + args.test](args)
    except (Failure, e2e.Failure) as failure:
        print('FAIL: %s' % failure)
        return 1
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
