#!/usr/bin/python3
"""Runs one end-to-end scenario: a function scenario_NAME(session) of a file
under scenarios/, in a session of its own (see merovin_e2e/session.py).

    run_scenario.py --program build/Merovin --version 1.0.0.1 --evidence DIR \
                    FILE scenario_NAME

Exit status 0 passed, 1 failed, 77 skipped (only when MEROVIN_OHNE_DATENBANK=1
says on purpose that there is no test cluster).
"""

import argparse
import importlib.util
import os
import shutil
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

SKIPPED = 77
TOOLS = ["Xvfb", "dbus-daemon", "xwd", "/usr/libexec/at-spi-bus-launcher", "/usr/bin/convert"]


def missing_tools():
    missing = [t for t in TOOLS if not shutil.which(t)]
    for module in ("pyatspi", "Xlib"):
        try:
            importlib.import_module(module)
        except ImportError:
            missing.append("python module " + module)
    return missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--evidence", required=True)
    parser.add_argument("--version", required=True, help="the program's version")
    parser.add_argument("file")
    parser.add_argument("function")
    args = parser.parse_args()

    if not os.environ.get("PGHOST"):
        if os.environ.get("MEROVIN_OHNE_DATENBANK") == "1":
            print("SKIPPED: no test database cluster (MEROVIN_OHNE_DATENBANK=1)")
            return SKIPPED
        print("FAIL: no test database cluster: run through scripts/test "
              "(MEROVIN_OHNE_DATENBANK=1 skips on purpose)")
        return 1
    missing = missing_tools()
    if missing:
        print("FAIL: missing %s (scripts/install_deps installs them)" % ", ".join(missing))
        return 1

    from merovin_e2e.session import Session
    window = os.path.splitext(os.path.basename(args.file))[0]
    name = window + "_" + args.function[len("scenario_"):]
    began = time.monotonic()
    try:
        with Session(name, os.path.abspath(args.program), args.version,
                     args.evidence) as session:
            modul_quelle = importlib.util.spec_from_file_location("scenario_" + window, args.file)
            module = importlib.util.module_from_spec(modul_quelle)
            modul_quelle.loader.exec_module(module)
            getattr(module, args.function)(session)
    except Exception:
        traceback.print_exc(file=sys.stdout)
        print("FAIL: %s after %.1f s" % (name, time.monotonic() - began))
        return 1
    print("PASS: %s in %.1f s" % (name, time.monotonic() - began))
    return 0


if __name__ == "__main__":
    sys.exit(main())
