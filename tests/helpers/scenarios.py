"""An end-to-end test of several scenarios, each its own CTest: `--list` alone prints the
scenarios' names, one a line, from which CMake makes a test NAME.<scenario> of each
(cmake/ScenarioTests.cmake); `--scenario NAME`, given again for more, runs those, and without
it the script runs them all, each to its end whatever the others did."""

import sys


class Failure(Exception):
    """What a scenario saw go wrong, in a line for the person reading the test's output."""


def parse(parser, names):
    """The parsed command line, its `scenarios` the names to run; `--list` prints the names
    and exits before the other arguments are asked for."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(names))
        sys.exit(0)
    parser.add_argument("--scenario", action="append", choices=names,
                        help="run only this scenario (again for more); by default all")
    parser.add_argument("--list", action="store_true", help="print the scenarios' names")
    args = parser.parse_args()
    args.scenarios = args.scenario or list(names)
    return args


def run_each(program, names, run_one, failures=(Failure,)):
    """Runs run_one(name) for each name; a failure is printed with the scenario's name and the
    next scenario still runs. Returns the exit status: 1 if any failed."""
    failed = []
    for name in names:
        try:
            told = run_one(name)
        except failures as failure:
            print("%s: %s: FAIL: %s" % (program, name, failure), file=sys.stderr)
            failed.append(name)
            continue
        print("%s: %s: passed%s" % (program, name, ": " + told if told else ""))
    if failed:
        print("%s: failed: %s" % (program, " ".join(failed)), file=sys.stderr)
        return 1
    return 0
