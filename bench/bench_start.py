#!/usr/bin/python3
"""Start-up times of the built program as a person meets them, on a database
with no upgrade pending, in turns with a bare Qt dialog linked to the same
libraries (build/bench/leerer_dialog), started and watched the same way:

  - from the process start to the login dialog shown, less the start
    sequence's fixed pauses, beside the bare dialog's start to shown: what a
    person waits beyond the design's pauses;
  - from a click on "Anmelden" to the main window painted on the screen,
    beside the bare dialog's click to its empty main window of the same size
    painted;

  - the start's own work: the same start in development mode
    (MEROVIN_DEVELOPMENT=1), which drops the steps' pauses, less the start
    dialog's first tick of 1000 ms, which it keeps, beside the bare dialog's
    start to shown;

each the median of the pairs with minimum and maximum. Runs the program under
Xvfb and watches it through the accessibility tree, as the end-to-end
scenarios do.

    bench/bench_start.py [--runs N] [--program build/Merovin]

Uses the cluster named by PGHOST (as scripts/test exports it), else starts a
private one with scripts/pg_cluster on MEROVIN_BENCH_PORT (5498) and stops it.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

# Outside development mode: 250 ms from the start dialog's creation to its
# showing, its first tick 1000 ms after it shows, then each step's text stands
# while its work runs, for at least 500 ms at "Starten" and 250 ms at each of
# the steps 25, 35, 50, 75 and 90. Nothing pauses between "Anmelden" and the
# main window.
FIRST_TICK = 1.000
PAUSES_TO_LOGIN = 0.250 + FIRST_TICK + 0.500 + 5 * 0.250
GOAL_RATIO = 1.5


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(Merovin VERSION ([0-9.]+)", f.read()).group(1)


def private_cluster():
    folder = tempfile.mkdtemp(prefix="merovin-bench-")
    os.chmod(folder, 0o755)
    port = os.environ.get("MEROVIN_BENCH_PORT", "5498")
    lines = subprocess.run([os.path.join(ROOT, "scripts", "pg_cluster"), "start", folder, port],
                           check=True, capture_output=True, text=True).stdout
    for line in lines.splitlines():
        name, value = line[len("export "):].split("=", 1)
        os.environ[name] = value
    return folder


def test_template():
    """The tests' template database, which every session copies, built when missing."""
    with open(os.path.join(ROOT, "tests", "CMakeLists.txt")) as f:
        name = re.search(r"set\(MEROVIN_TEST_TEMPLATE (\w+)\)", f.read()).group(1)
    subprocess.run([os.path.join(ROOT, "build", "tests", "testdb_template")], check=True)
    os.environ["MEROVIN_TEST_TEMPLATE"] = name


def use_program(session, program):
    """Puts `program` in the place of the session's program copy."""
    copy = os.path.join(session.program_dir, "Merovin")
    os.remove(copy)
    os.link(program, copy)


class Screen:
    """Watches the X screen directly: the accessibility tree lists a window
    when it is shown, before it is painted, and lags behind by as long as its
    reader takes over the window's many objects."""

    def __init__(self, session):
        self.screen = display.Display(session.display)
        self.root = self.screen.screen().root
        # A corner no window of the start covers shows what lies under a
        # window that is mapped but not yet painted.
        geometry = self.root.get_geometry()
        self.background = self.pixel(geometry.width - 1, geometry.height - 1)

    def close(self):
        self.screen.close()

    def pixel(self, x, y):
        return bytes(self.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data[:3])

    def window(self, pid, title):
        atom = self.screen.intern_atom
        for window in self.root.query_tree().children:
            try:
                owner = window.get_full_property(atom("_NET_WM_PID"), X.AnyPropertyType)
                name = window.get_full_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"))
                if (owner and owner.value[0] == pid and name and name.value.decode() == title and
                        window.get_attributes().map_state == X.IsViewable):
                    return window
            except error.BadWindow:  # gone meanwhile
                pass
        return None

    def wait_painted(self, pid, title, timeout=30.0):
        """Waits until the program's window `title` shows its first paint: a
        pixel inside its lower left corner, where no dialog lies, differs from
        the background."""
        deadline = time.monotonic() + timeout
        window = None
        while time.monotonic() < deadline:
            window = window or self.window(pid, title)
            if window is not None:
                place = window.get_geometry()
                corner = self.root.translate_coords(window, 4, place.height - 4)
                if self.pixel(corner.x, corner.y) != self.background:
                    return place.width, place.height
            time.sleep(0.001)
        raise AssertionError("window %r not painted within %g s" % (title, timeout))


def bare_run(session, a11y):
    began = time.monotonic()
    program = session.start()
    dialog = program.ui.wait_window("Leerer Dialog", "dialog")
    shown = time.monotonic() - began
    to_main, size = click_to_painted(session, a11y, program, dialog, "Leeres Hauptfenster")
    program.close_window("Leeres Hauptfenster")
    assert program.exit_code() == 0
    return shown, to_main, size


def click_to_painted(session, a11y, program, dialog, title):
    """Clicks "Anmelden" with the mouse, as a person logs in, and waits for the
    main window `title` painted; gives the seconds and the window's size."""
    button = a11y.find(dialog, "push button", "Anmelden")
    screen = Screen(session)
    try:
        began = time.monotonic()
        a11y.click(button)
        size = screen.wait_painted(program.pid, title)
        return time.monotonic() - began, size
    finally:
        screen.close()


def work_run(session, steps):
    """Process start to login dialog shown in development mode, the first tick taken off."""
    began = time.monotonic()
    program = session.start(MEROVIN_DEVELOPMENT="1")
    steps.login_dialog(program, session.version)
    to_login = time.monotonic() - began - FIRST_TICK
    # Closing the login dialog ends the program without logging in.
    program.close_window(steps.VERSION_TITLE % session.version)
    program.exit_code()
    return to_login


def one_run(session, a11y, steps):
    began = time.monotonic()
    program = session.start()
    dialog = steps.login_dialog(program, session.version)
    to_login = time.monotonic() - began
    login, password = session.first_user()
    a11y.set_text(a11y.find(dialog, "text", "Benutzername"), login)
    a11y.set_text(a11y.find(dialog, "password text", "Passwort"), password)
    # A mouse click: the button's accessible action would hold the button down
    # 100 ms before it clicks.
    to_main, size = click_to_painted(session, a11y, program, dialog, "Merovin")
    steps.quit_program(program)
    return to_login, to_main, size


def spread(values, unit):
    return "%.2f %s (min %.2f, max %.2f)" % (statistics.median(values), unit, min(values),
                                              max(values))


def figure(name, values, baselines, unit, goal, limit):
    """The line form of bench/BenchDb.h's Bench::figure for pairs, which
    scripts/bench gathers; `limit` is the goal's largest ratio, or None."""
    ratio = statistics.median(v / b for v, b in zip(values, baselines))
    met = limit is None or ratio <= limit
    print("figure: %s = %s | baseline %s | ratio %.2f x (%d pairs) | goal %s | %s" %
          (name, spread(values, unit), spread(baselines, unit), ratio, len(values), goal,
           "met" if met else "MISSED"), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "Merovin"))
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    bare = os.path.join(os.path.dirname(program), "bench", "leerer_dialog")
    cluster = None if os.environ.get("PGHOST") else private_cluster()
    try:
        test_template()
        from merovin_e2e.session import Session
        with Session("bench_start", program, project_version(),
                     tempfile.gettempdir()) as session:
            from merovin_e2e import a11y, steps
            a11y.POLL = 0.01
            one_run(session, a11y, steps)  # brings the structure up to date
            runs, bare_runs, work = [], [], []
            for _ in range(args.runs):
                use_program(session, program)
                runs.append(one_run(session, a11y, steps))
                use_program(session, bare)
                bare_runs.append(bare_run(session, a11y))
                use_program(session, program)
                work.append(work_run(session, steps))
    finally:
        if cluster:
            subprocess.run([os.path.join(ROOT, "scripts", "pg_cluster"), "stop", cluster])
            subprocess.run(["rm", "-rf", cluster])
    print("%d pairs after one warm-up that upgraded the database" % args.runs)
    figure("process start to login dialog shown less its %.2f s of fixed pauses (baseline: the "
           "bare dialog's start)" % PAUSES_TO_LOGIN,
           [(r[0] - PAUSES_TO_LOGIN) * 1000 for r in runs], [b[0] * 1000 for b in bare_runs],
           "ms", "ratio <= %.1f" % GOAL_RATIO, GOAL_RATIO)
    figure("the start's own work, process start to login dialog shown in development mode less "
           "its %.2f s first tick (baseline: the bare dialog's start)" % FIRST_TICK,
           [w * 1000 for w in work], [b[0] * 1000 for b in bare_runs], "ms",
           "ratio <= %.1f" % GOAL_RATIO, GOAL_RATIO)
    print("bare dialog: process start to shown %s" % spread([b[0] * 1000 for b in bare_runs],
                                                              "ms"))
    sizes = {r[2] for r in runs} | {b[2] for b in bare_runs}
    print("main windows painted at %s" % ", ".join("%d x %d" % size for size in sorted(sizes)))
    figure("\"Anmelden\" to main window painted (baseline: the bare dialog's click to its main "
           "window painted)", [r[1] * 1000 for r in runs], [b[1] * 1000 for b in bare_runs], "ms",
           "ratio <= %.1f" % GOAL_RATIO, GOAL_RATIO)
    return 0


if __name__ == "__main__":
    sys.exit(main())
