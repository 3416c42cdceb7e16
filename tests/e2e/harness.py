"""The runner of the end-to-end scripts (e2e.py, sessions.py, packaging.py),
on the standard library's unittest: a script's tests are the test_ methods
of its unittest.TestCase, the one list of their names. ctest runs each as a
test of its own, named as the method is without test_ and with '-' for '_'
(test_quit_menu is quit-menu); CMake reads the names from --list.

    SCRIPT --list                 the names, one a line
    SCRIPT [NAME...] OPTIONS      those tests, or all of them

Exits 0 when every test chosen passed, 1 when one failed, 77 (ctest's
skipped) when every one was skipped."""
import argparse
import sys
import unittest

SKIP = 77


def names(case):
    return [name[len('test_'):].replace('_', '-') for name in unittest.TestLoader().getTestCaseNames(case)]


def main(case, add_options):
    """Runs the tests of case that the command line names; its options,
    added by add_options(parser), are handed to the tests as case.args."""
    if sys.argv[1:] == ['--list']:
        print('\n'.join(names(case)))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument('names', nargs='*', metavar='NAME', help='one of: ' + ', '.join(names(case)))
    add_options(parser)
    args = parser.parse_args()
    unknown = sorted(set(args.names) - set(names(case)))
    if unknown:
        parser.error('no such test: ' + ', '.join(unknown))
    case.args = args
    suite = unittest.TestSuite(case('test_' + name.replace('-', '_')) for name in args.names or names(case))
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    # A class skipped whole (no Xvfb) counts one skip and no test run.
    return SKIP if result.skipped and result.testsRun <= len(result.skipped) else 0
