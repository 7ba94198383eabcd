"""The cases of one end-to-end suite, each run on its own:

    SUITE --list              prints the case names, one a line (CMake registers one
                              CTest test per name: glimmerwing_add_python_cases)
    SUITE [OPTIONS] CASE      runs that case alone; its status is the case's
    SUITE [OPTIONS]           runs every case, each in a process of its own, so that a
                              failed case reports itself and the others still run

A case is a function of the parsed options; it fails by exiting with a non-zero status
(xtest.fail) or by raising. Suites import it after putting this folder on their path."""

import argparse
import subprocess
import sys


def collect(namespace, prefix="case_"):
    """The functions of a module named PREFIX + name, as {name: function}, in the order
    the module defines them."""
    return {name[len(prefix):]: value for name, value in namespace.items()
            if name.startswith(prefix) and callable(value)}


def check_all(results):
    """Prints every (passed, what) of a table of checks, then exits with status 1 when
    any failed: one bad row hides no other."""
    results = list(results)
    for passed, what in results:
        print(("ok: " if passed else "FAIL: ") + what, flush=True)
    failed = sum(1 for passed, _ in results if not passed)
    if failed:
        print(f"{failed} of {len(results)} checks failed", file=sys.stderr)
        sys.exit(1)


def unittest_cases(*classes, setup=None):
    """{name: case} for every test method of the unittest classes, named without its
    test_ prefix; setup(args) runs before the method."""
    import unittest

    def case_of(cls, method):
        def case(args):
            if setup is not None:
                setup(args)
            result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(cls(method))
            return 0 if result.wasSuccessful() else 1
        return case

    return {method[len("test_"):]: case_of(cls, method)
            for cls in classes for method in unittest.TestLoader().getTestCaseNames(cls)}


def main(cases, add_options=None, description=None):
    """Lists, runs one of, or runs every one of `cases` ({name: function(args)});
    add_options(parser) adds the suite's own options. Never returns."""
    if "--list" in sys.argv[1:]:
        print("\n".join(cases))
        sys.exit(0)
    parser = argparse.ArgumentParser(description=description)
    if add_options is not None:
        add_options(parser)
    parser.add_argument("case", nargs="?", choices=list(cases),
                        help="the case to run (every case, each on its own, when absent)")
    args = parser.parse_args()
    if args.case is not None:
        result = cases[args.case](args)
        sys.exit(0 if result in (None, 0) else 1)
    sys.exit(run_each(cases))


def run_each(cases):
    """Runs every case in a child process with this process's options; the status is 1
    when any case failed."""
    options = sys.argv[1:]
    failed = []
    for name in cases:
        print(f"== {name}", flush=True)
        status = subprocess.run([sys.executable, sys.argv[0], *options, name]).returncode
        if status != 0:
            failed.append(name)
            print(f"FAILED: {name} (status {status})", flush=True)
    print(f"{len(cases) - len(failed)} of {len(cases)} cases passed"
          + (f"; failed: {', '.join(failed)}" if failed else ""), flush=True)
    return 1 if failed else 0
