"""One scenario's world: an X display, a session and an accessibility bus, a
fresh database on the test cluster, a private home and a program folder of its
own; the program started from there like an installed one.

Everything it starts it ends again by process id, and with a failure it keeps
the evidence (screenshots, the program's output, the accessibility tree).
"""

import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from . import pgproxy

HERE = os.path.dirname(os.path.abspath(__file__))
PSQL = next((p for p in ("/usr/lib/postgresql/15/bin/psql", shutil.which("psql")) if p and
             os.path.exists(p)), "psql")
CONVERT = "/usr/bin/convert"  # ImageMagick's, whatever else PATH offers
PROXY_PORT = 5432
PR_SET_CHILD_SUBREAPER = 36


class SetupError(RuntimeError):
    """The scenario's world could not be made (not a fault of the program)."""


def _end(process, grace=5.0):
    """Ends a process we started, and the process group it leads."""
    if process.poll() is None:
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                break
            try:
                process.wait(wait)
                break
            except subprocess.TimeoutExpired:
                continue
    else:
        try:
            os.killpg(process.pid, signal.SIGKILL)  # what the leader left behind
        except ProcessLookupError:
            pass


def _own_children():
    me = str(os.getpid())
    found = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[1] == me:
            found.append(int(stat.split("/")[2]))
    return found


def _reap_orphans(grace=5.0):
    """Ends what our processes left behind. The driver is the subreaper, so
    orphans of the processes it started are its children."""
    deadline = time.monotonic() + grace
    while True:
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            return
        left = _own_children()
        if not left:
            return
        sig = signal.SIGTERM if time.monotonic() < deadline else signal.SIGKILL
        for pid in left:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        time.sleep(0.1)


def _required_env(name):
    value = os.environ.get(name)
    if not value:
        raise SetupError("%s is not set: run the scenarios through scripts/test" % name)
    return value


class Call:
    """One recorded call of xdg-email or xdg-open."""

    def __init__(self, folder):
        with open(os.path.join(folder, "args"), "rb") as f:
            parts = f.read().split(b"\0")[:-1]
        self.command = parts[0].decode()
        self.args = [p.decode() for p in parts[1:]]
        files = os.path.join(folder, "files")
        self.files = {n: os.path.join(files, n) for n in sorted(os.listdir(files))} \
            if os.path.isdir(files) else {}

    def __repr__(self):
        return "%s %s" % (self.command, self.args)


class Program:
    """The started program: its process, its windows and its X windows."""

    def __init__(self, session, process, out, err):
        from . import a11y
        self.session = session
        self.process = process
        self.pid = process.pid
        self.ui = a11y.App(process.pid)
        self._out, self._err = out, err

    def exit_code(self, timeout=None):
        """Waits for the program to end and gives its exit code."""
        from .a11y import TIMEOUT
        try:
            return self.process.wait(TIMEOUT if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end; its windows: %s" %
                                 self.ui.window_titles()) from None

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        with open(self._err, errors="replace") as f:
            return f.read()

    def close_window(self, title):
        """Closes a window with its close box, as the window manager does: the
        window gets WM_DELETE_WINDOW."""
        from Xlib import X, display, protocol
        screen = display.Display(self.session.display)
        try:
            atom = screen.intern_atom
            utf8, wm_name, wm_pid = atom("UTF8_STRING"), atom("_NET_WM_NAME"), atom("_NET_WM_PID")
            for window in screen.screen().root.query_tree().children:
                pid = window.get_full_property(wm_pid, X.AnyPropertyType)
                title_now = window.get_full_property(wm_name, utf8)
                if (pid and pid.value[0] == self.pid and
                        window.get_attributes().map_state == X.IsViewable and title_now and
                        title_now.value.decode() == title):
                    window.send_event(protocol.event.ClientMessage(
                        window=window, client_type=atom("WM_PROTOCOLS"),
                        data=(32, [atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0])))
                    screen.sync()  # a flush alone can lose the request at close
                    return
            raise AssertionError("no shown window %r of the program" % title)
        finally:
            screen.close()


class Session:
    """Use as a context manager; see the module's description."""

    def __init__(self, scenario, program, version, evidence):
        self.scenario = scenario
        self.program_file = program
        self.version = version
        self.evidence = os.path.join(evidence, scenario)
        self.database = "e2e_" + re.sub(r"[^a-z0-9_]", "_", scenario.lower())[:50]
        self._processes = []
        self._programs = []
        self._proxy = None
        self._database_made = False

    # ---- the world

    def __enter__(self):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        shutil.rmtree(self.evidence, ignore_errors=True)
        # Short: the socket paths below must stay within the system's limit.
        self.dir = tempfile.mkdtemp(prefix="merovin-e2e-")
        try:
            self._start_display()
            self._start_buses()
            self._make_database()
            self._make_home()
        except BaseException:
            self._tear_down()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if error is not None:
            self.keep_evidence()
        self._tear_down()
        return False

    def _start(self, args, env=None, **kw):
        process = subprocess.Popen(args, env=env, start_new_session=True,
                                   stdin=subprocess.DEVNULL, **kw)
        self._processes.append(process)
        return process

    def _start_display(self):
        first, last = (int(n) for n in
                       os.environ.get("MEROVIN_E2E_DISPLAYS", "100-499").split("-"))
        log = open(os.path.join(self.dir, "xvfb.log"), "w")
        for number in range(first, last + 1):
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            xvfb = self._start(["Xvfb", ":%d" % number, "-screen", "0", "1600x1000x24",
                                "-nolisten", "tcp", "-noreset"], stdout=log, stderr=log)
            socket = "/tmp/.X11-unix/X%d" % number
            deadline = time.monotonic() + 20
            while xvfb.poll() is None and time.monotonic() < deadline:
                if os.path.exists(socket) and self._lock_holder(number) == xvfb.pid:
                    self.display = ":%d" % number
                    os.environ["DISPLAY"] = self.display
                    return
                time.sleep(0.05)
            _end(xvfb)  # the number was taken meanwhile: the next one
        raise SetupError("no free X display in %d-%d" % (first, last))

    @staticmethod
    def _lock_holder(number):
        try:
            with open("/tmp/.X%d-lock" % number) as f:
                return int(f.read().strip() or 0)
        except (OSError, ValueError):
            return 0

    def _start_buses(self):
        address = "unix:path=" + os.path.join(self.dir, "dbus")
        log = open(os.path.join(self.dir, "buses.log"), "w")
        self._start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--address=" + address], stdout=log, stderr=log)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        from gi.repository import Gio, GLib
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

        def bus():
            try:
                return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
            except GLib.Error:
                return None

        connection = self._wait("the session bus", bus)
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    env=dict(os.environ), stdout=log, stderr=log)

        def a11y_bus():
            try:
                reply = connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                             "GetAddress", None, None, 0, 2000, None)
                return reply.unpack()[0]
            except GLib.Error:
                return None

        self._wait("the accessibility bus", a11y_bus)
        connection.close_sync(None)

    @staticmethod
    def _wait(what, test, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            result = test()
            if result:
                return result
            time.sleep(0.05)
        raise SetupError("%s did not come up" % what)

    def _admin_sql(self, statement):
        return subprocess.run([PSQL, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", "postgres",
                               "-c", statement], capture_output=True, text=True)

    def _make_database(self):
        for name in ("PGHOST", "PGPORT", "PGPASSFILE", "MEROVIN_SETTINGS"):
            _required_env(name)
        self._drop_database()
        # Every test database starts from the tests' own bootstrap database
        # with the first user, never from "Merovin", which a program may use.
        template = _required_env("MEROVIN_TEST_TEMPLATE")
        for attempt in range(20):
            done = self._admin_sql('CREATE DATABASE "%s" TEMPLATE "%s"' % (self.database,
                                                                        template))
            if done.returncode == 0:
                break
            time.sleep(0.5)  # another test copies the template right now
        else:
            raise SetupError("cannot create %s: %s" % (self.database, done.stderr))
        self._database_made = True
        done = self._admin_sql(
            "ALTER DATABASE \"%s\" SET timezone = 'Europe/Berlin'" % self.database)
        if done.returncode != 0:
            raise SetupError(done.stderr)
        self._proxy = pgproxy.DatabaseProxy(
            os.path.join(self.dir, "pg"), PROXY_PORT,
            os.path.join(os.environ["PGHOST"], ".s.PGSQL." + os.environ["PGPORT"]),
            self.database)

    def _drop_database(self):
        for attempt in range(10):
            if self._admin_sql('DROP DATABASE IF EXISTS "%s" WITH (FORCE)' %
                               self.database).returncode == 0:
                return
            time.sleep(0.5)

    def _make_home(self):
        self.home = os.path.join(self.dir, "home")
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.runtime = os.path.join(self.dir, "run")
        self.calls_dir = os.path.join(self.dir, "calls")
        for folder in (self.config, self.data, os.path.join(self.home, ".cache"),
                       self.calls_dir, os.path.join(self.config, "Merovin")):
            os.makedirs(folder, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700)
        # The salt of the cluster's installation: digests verify only with it.
        shutil.copy(os.environ["MEROVIN_SETTINGS"],
                    os.path.join(self.config, "Merovin", "Merovin.conf"))
        with open(os.environ["PGPASSFILE"]) as f:
            password = f.readline().rstrip("\n").split(":", 4)[4]
        pgpass = os.path.join(self.home, ".pgpass")
        with open(os.open(pgpass, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write("%s:*:*:Merovin_User:%s\n" % (self._proxy.folder, password))

        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(self.bin)
        for command in ("xdg-email", "xdg-open"):
            shutil.copy(os.path.join(HERE, "record-call"), os.path.join(self.bin, command))

        self.program_dir = os.path.join(self.dir, "program")
        os.makedirs(self.program_dir)
        # A copy, not a link: the program reads Merovin.ini beside its real path.
        copy = os.path.join(self.program_dir, "Merovin")
        try:
            os.link(self.program_file, copy)
        except OSError:
            shutil.copy2(self.program_file, copy)
        self.set_server("%s:%d" % (self._proxy.folder, PROXY_PORT))

    def set_server(self, server):
        """Writes the server entry of Merovin.ini beside the program."""
        with open(os.path.join(self.program_dir, "Merovin.ini"), "w") as f:
            f.write("[Dantenbank]\nServer=%s\n" % server)

    def _tear_down(self):
        for process in reversed(self._processes):
            _end(process)
        _reap_orphans()
        if self._proxy is not None:
            self._proxy.close()
        if self._database_made:
            self._drop_database()
        shutil.rmtree(self.dir, ignore_errors=True)

    # ---- what a scenario uses

    def first_user(self):
        """Login name and password of the cluster's first user."""
        folder = os.path.dirname(os.environ["MEROVIN_SETTINGS"])
        with open(os.path.join(folder, "erster-benutzer.txt")) as f:
            fields = dict(line.rstrip("\n").split(": ", 1) for line in f if ": " in line)
        return fields["Anmeldung"], fields["Passwort"]

    def start(self, **env):
        """Starts the program; extra environment variables as keywords."""
        number = len(self._programs) + 1
        out = os.path.join(self.dir, "merovin-%d.stdout" % number)
        err = os.path.join(self.dir, "merovin-%d.stderr" % number)
        environment = {
            "PATH": self.bin + ":/usr/local/bin:/usr/bin:/bin",
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "MEROVIN_E2E_CALLS": self.calls_dir,
        }
        environment.update(env)
        with open(out, "w") as o, open(err, "w") as e:
            process = self._start([os.path.join(self.program_dir, "Merovin")], env=environment,
                                  cwd=self.program_dir, stdout=o, stderr=e)
        program = Program(self, process, out, err)
        self._programs.append(program)
        return program

    def sql(self, statement):
        """Rows of a query on the scenario's database, each a list of texts."""
        done = subprocess.run([PSQL, "-X", "-q", "-A", "-t", "-F", "\x1f", "-v",
                               "ON_ERROR_STOP=1", "-d", self.database, "-c", statement],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError("query failed: %s\n%s" % (statement, done.stderr))
        return [line.split("\x1f") for line in done.stdout.splitlines()]

    def user_file(self, *parts):
        """A path in the program's per-user folder (~/.local/share/Merovin/...)."""
        return os.path.join(self.data, "Merovin", *parts)

    def calls(self, command=None):
        """The recorded calls of xdg-email and xdg-open, in order."""
        folders = sorted((f for f in os.listdir(self.calls_dir) if f.isdigit() and
                          os.path.exists(os.path.join(self.calls_dir, f, "args"))), key=int)
        found = [Call(os.path.join(self.calls_dir, f)) for f in folders]
        return [c for c in found if command is None or c.command == command]

    # ---- evidence

    def keep_evidence(self):
        os.makedirs(self.evidence, exist_ok=True)
        self._screenshots()
        for log in ("xvfb.log", "buses.log"):
            if os.path.exists(os.path.join(self.dir, log)):
                shutil.copy(os.path.join(self.dir, log), self.evidence)
        for program in self._programs:
            for path in (program._out, program._err):
                if os.path.exists(path):
                    shutil.copy(path, self.evidence)
            sys.stdout.write("---- stderr of the program (pid %d)\n%s" %
                             (program.pid, program.stderr()))
        tree = self._accessibility_tree()
        with open(os.path.join(self.evidence, "accessibility.txt"), "w") as f:
            f.write(tree)
        sys.stdout.write("---- accessibility tree\n%s\n---- evidence kept in %s\n" %
                         (tree, self.evidence))

    def _accessibility_tree(self):
        try:
            from . import a11y
            return "\n".join(a11y.dump(a11y.App(p.pid).node(timeout=2))
                             for p in self._programs if p.running())
        except Exception as error:  # the evidence must not hide the failure
            return "(no tree: %s)" % error

    def _screenshots(self):
        # A modal box can show black on the whole screen's picture: each
        # shown window is taken on its own too.
        shots = [("screen", ["-root"])]
        try:
            from Xlib import X, display
            screen = display.Display(self.display)
            for window in screen.screen().root.query_tree().children:
                if window.get_attributes().map_state == X.IsViewable:
                    shots.append(("window-%x" % window.id, ["-id", str(window.id)]))
            screen.close()
        except Exception:
            pass
        for label, which in shots:
            picture = subprocess.run(["xwd", "-silent", "-display", self.display] + which,
                                     capture_output=True)
            if picture.returncode == 0:
                subprocess.run([CONVERT, "xwd:-", os.path.join(self.evidence, label + ".png")],
                               input=picture.stdout, capture_output=True)
