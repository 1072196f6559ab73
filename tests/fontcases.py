"""The case runner of the font test scripts: each case a function that raises
AssertionError with what it found."""
import sys


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def run(cases, selected):
    """Runs the cases named (all when none is), prints each result, exits 1 on a failure."""
    failed = 0
    for name in selected or cases:
        try:
            cases[name]()
            print(f"ok   {name}")
        except AssertionError as error:
            failed += 1
            print(f"FAIL {name}: {error}")
    sys.exit(1 if failed else 0)
