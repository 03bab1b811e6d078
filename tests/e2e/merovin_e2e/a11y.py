"""Finding and working the program's windows through the accessibility tree.

Every wait polls until its timeout (MEROVIN_E2E_TIMEOUT seconds, 30 unless set);
nothing here sleeps for a fixed time. Roles are the AT-SPI role names as pyatspi
spells them: "push button", "text", "password text", "menu item", "page tab",
"tree" (a grid; see table()), "alert" (a message box), "dialog", "frame", "label".
A name is matched exactly when it is a string and in full when it is a compiled
regular expression.

Import this module only after the session has set DISPLAY and
DBUS_SESSION_BUS_ADDRESS: the accessibility library binds to the bus it finds.
"""

import os
import re
import time

import pyatspi
from gi.repository import Atspi, GLib

TIMEOUT = float(os.environ.get("MEROVIN_E2E_TIMEOUT", "30"))
POLL = 0.1

KEYS = {"Enter": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "F5": 0xFFC2, "Delete": 0xFFFF,
        "BackSpace": 0xFF08, "End": 0xFF57, "Home": 0xFF50}


class NotFound(AssertionError):
    """What a person would look for is not there (in time)."""


def _safe(call, default=None):
    # A node can vanish between two calls while a window changes.
    try:
        return call()
    except (GLib.GError, RuntimeError):
        return default


def _matches(value, pattern):
    if pattern is None:
        return True
    if isinstance(pattern, re.Pattern):
        return pattern.fullmatch(value or "") is not None
    return value == pattern


def _desktop():
    desktop = pyatspi.Registry.getDesktop(0)
    # Read every property from the program itself: a cache would follow the
    # program only through events, and nothing here runs an event loop.
    desktop.set_cache_mask(Atspi.Cache.NONE)
    return desktop


def wait_until(what, test, timeout=None):
    """Polls test() until it gives something true and returns that."""
    limit = TIMEOUT if timeout is None else timeout
    deadline = time.monotonic() + limit
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        result = test()
        if result:
            return result
        if time.monotonic() > deadline:
            raise NotFound("not within %g s: %s" % (limit, what))
        time.sleep(POLL)


def role(node):
    return _safe(node.getRoleName, "")


def name(node):
    return _safe(lambda: node.name, "") or ""


def has_state(node, state):
    return bool(_safe(lambda: node.getState().contains(state), False))


def showing(node):
    return has_state(node, pyatspi.STATE_SHOWING)


def enabled(node):
    return has_state(node, pyatspi.STATE_ENABLED)


def focused(node):
    return has_state(node, pyatspi.STATE_FOCUSED)


def children(node):
    for i in range(_safe(lambda: node.childCount, 0)):
        child = _safe(lambda: node.getChildAtIndex(i))
        if child is not None:
            yield child


def describe(role_name, wanted):
    return "%s %r" % (role_name or "node", wanted.pattern if isinstance(wanted, re.Pattern) else wanted)


def find_all(root, role_name=None, wanted=None, only_showing=True):
    """Every node below root (depth first) with that role and name. With
    only_showing, hidden subtrees are left out: menu items of a closed menu,
    hidden windows, fields on another page."""
    found = []

    def visit(node):
        for child in children(node):
            if only_showing and not showing(child):
                continue
            if (role_name is None or role(child) == role_name) and _matches(name(child), wanted):
                found.append(child)
            visit(child)

    visit(root)
    return found


def find(root, role_name=None, wanted=None, timeout=None, only_showing=True):
    """The first such node below root; waits for it to appear."""
    return wait_until(
        describe(role_name, wanted) + " in " + describe(role(root), name(root)),
        lambda: next(iter(find_all(root, role_name, wanted, only_showing)), None), timeout)


def text(node):
    """What the node shows: the text of a field, else its name."""
    if node is None:  # a grid's cell gone while the grid reads its rows again
        return ""
    content = _safe(lambda: node.queryText())
    if content is not None:
        return _safe(lambda: content.getText(0, -1), "")
    return name(node)


def length(node):
    """How many characters the field holds; a password field shows no text but
    tells its length."""
    content = _safe(lambda: node.queryText())
    return _safe(lambda: content.characterCount, 0) if content is not None else 0


def _action_index(node, names):
    actions = _safe(lambda: node.queryAction())
    if actions is None:
        raise NotFound("%s offers no actions" % describe(role(node), name(node)))
    offered = [actions.getName(i) for i in range(actions.nActions)]
    for wanted in names:
        if wanted in offered:
            return actions, offered.index(wanted)
    raise NotFound("%s offers %s, not %s" % (describe(role(node), name(node)), offered, names))


def press(node):
    """Clicks a button, menu item or tab as its own action does."""
    if not enabled(node):
        raise NotFound("%s is disabled" % describe(role(node), name(node)))
    actions, index = _action_index(node, ("Press", "press", "click", "ShowMenu", "Toggle"))
    try:
        actions.doAction(index)
    except GLib.GError as error:
        # A menu command that opens a modal dialog answers only when that
        # dialog closes; the command has run all the same.
        if "timeout" not in str(error).lower() and "timed out" not in str(error).lower():
            raise


def set_text(node, value):
    """Replaces the field's text at once (as a paste does)."""
    editable = _safe(lambda: node.queryEditableText())
    if editable is None:
        raise NotFound("%s is not an editable field" % describe(role(node), name(node)))
    editable.setTextContents(value)


def focus(node):
    """Gives the node the keyboard focus and waits until it has it."""
    wait_until("focus on " + describe(role(node), name(node)),
               lambda: focused(node) or (_safe(lambda: node.queryComponent().grabFocus()) and
                                         focused(node)))


def type_text(node, value):
    """Types into the field key by key, as a person does (characters of the
    keyboard map only); the field's old text stays."""
    focus(node)
    before = length(node)
    pyatspi.Registry.generateKeyboardEvent(0, value, pyatspi.KEY_STRING)
    wait_until("typed %r in %s" % (value, describe(role(node), name(node))),
               lambda: length(node) >= before + len(value))


def checked(node):
    return has_state(node, pyatspi.STATE_CHECKED)


def extents(node):
    """The node's place on the screen: x, y, width, height."""
    place = _safe(lambda: node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    if place is None or place.width <= 0 or place.height <= 0:
        raise NotFound("%s has no place on the screen" % describe(role(node), name(node)))
    return place.x, place.y, place.width, place.height


def click(node, button=1, double=False):
    """Clicks the middle of the node with the mouse, as a person does where a
    control offers no action of its own (a grid cell, its context menu)."""
    x, y, width, height = extents(node)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2,
                                        "b%d%s" % (button, "d" if double else "c"))


def colour(node):
    """The colour (red, green, blue) shown a few pixels inside the node's left
    edge, half way down: a cell's background beside its text."""
    from Xlib import X, display
    x, y, width, height = extents(node)
    screen = display.Display(os.environ["DISPLAY"])
    try:
        image = screen.screen().root.get_image(x + 3, y + height // 2, 1, 1, X.ZPixmap,
                                               0xFFFFFFFF)
        blue, green, red = image.data[0], image.data[1], image.data[2]
        return red, green, blue
    finally:
        screen.close()


def key(key_name, node=None):
    """Presses one key (a name of KEYS), in node when given, else where the focus is."""
    if node is not None:
        focus(node)
    pyatspi.Registry.generateKeyboardEvent(KEYS[key_name], None, pyatspi.KEY_SYM)


def table(node):
    """The column headers and the rows of a table or grid (a grid is a "tree")
    as a person sees them: the shown columns in their order on the screen, each
    cell's text. Qt keeps hidden columns in the table, in the model's order; a
    hidden column's header has no place on the screen."""
    grid = _safe(lambda: node.queryTable())
    if grid is None:
        raise NotFound("%s is no table" % describe(role(node), name(node)))
    shown = []
    for c in range(grid.nColumns):
        header = _safe(lambda: grid.getColumnHeader(c))
        # A grid that reads its rows again can lose its headers for a moment.
        place = header and _safe(lambda: header.queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS))
        if place is not None and place.width > 0:
            shown.append((place.x, c, name(header)))
    shown.sort()
    headers = [title for _, _, title in shown]
    rows = [[text(grid.getAccessibleAt(r, c)) for _, c, _ in shown] for r in range(grid.nRows)]
    return headers, rows


def column(node, header):
    """The index of the shown column with that header in a table or grid."""
    grid = node.queryTable()
    for c in range(grid.nColumns):
        if name(_safe(lambda: grid.getColumnHeader(c))) == header:
            return c
    raise NotFound("no column %r in %s" % (header, describe(role(node), name(node))))


def cell(node, row, header):
    """The cell of a table or grid in that row under that column header."""
    return node.queryTable().getAccessibleAt(row, column(node, header))


def menu_items(menu):
    """The names of the shown entries of a menu bar or an open menu, in order."""
    return [name(item) for item in children(menu)
            if role(item) == "menu item" and has_state(item, pyatspi.STATE_VISIBLE)]


def dump(node, depth=0):
    """The tree below node as indented lines (for the evidence of a failure)."""
    states = [pyatspi.stateToString(s) for s in (pyatspi.STATE_SHOWING, pyatspi.STATE_ENABLED,
                                                 pyatspi.STATE_FOCUSED) if has_state(node, s)]
    value = text(node)
    line = "%s[%s] %r%s %s" % ("  " * depth, role(node), name(node),
                               " = %r" % value if value != name(node) else "", ",".join(states))
    return "\n".join([line] + [dump(child, depth + 1) for child in children(node)])


class App:
    """The program's accessible application, found by its process id."""

    def __init__(self, pid):
        self.pid = pid
        # The program tells of a shown popup menu only once it has learnt that
        # someone listens, and it learns that asynchronously: a listener that is
        # registered just before the right click can miss the menu on a loaded
        # machine. So one listener stands from the program's start on.
        self._popups = []
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")

    def _on_showing(self, event):
        if event.detail1 and role(event.source) == "popup menu":
            self._popups.append(event.source)

    def node(self, timeout=None):
        desktop = _desktop()
        return wait_until(
            "the program (pid %d) in the accessibility tree" % self.pid,
            lambda: next((a for a in children(desktop)
                          if _safe(a.get_process_id) == self.pid), None), timeout)

    def windows(self):
        """The shown top-level windows, message boxes included."""
        return [w for w in children(self.node()) if showing(w)]

    def window_titles(self):
        return [name(w) for w in self.windows()]

    def wait_window(self, title, role_name=None, timeout=None):
        """The shown window with that title; waits for it."""
        return wait_until(
            "window " + describe(role_name, title) + " (shown: %s)" % self.window_titles(),
            lambda: next((w for w in self.windows() if _matches(name(w), title) and
                          (role_name is None or role(w) == role_name)), None), timeout)

    def wait_window_gone(self, title, timeout=None):
        wait_until("window %r to close" % title,
                   lambda: not any(_matches(name(w), title) for w in self.windows()), timeout)

    def menu(self, window, *path):
        """Picks a command of the window's menu bar by its path ("Admin",
        "Benutzer"): opens each menu on the way, closes them as a click does and
        runs the command."""
        where = find(window, "menu bar")
        opened = []
        for step in path[:-1]:
            item = find(where, "menu item", step)
            press(item)
            opened.append(item)
            where = find(item, "popup menu")
        command = find(where, "menu item", path[-1])
        if opened:
            press(opened[0])  # the menu bar's entry closes its menus again
        press(command)

    def context_menu(self, node, *path):
        """Right-clicks node (a grid cell) and picks the command of its context
        menu by its path ("Auftrag", "Rechnung/Schlussrechnung erstellen"): a
        sub-menu opens with its own action, the last entry runs; without a path
        the open menu is returned."""
        click(node)  # the row first, as a person picks it
        return self.menu_at(lambda: click(node, button=3), *path)

    def menu_at(self, right_click, *path):
        """Runs right_click (a right mouse click somewhere) and picks the command
        of the menu it opens by its path; without a path the open menu is
        returned. A popup menu is no child of the application in the tree; it is
        found, as a screen reader finds it, by the event that tells it is shown."""
        # On a loaded machine the event of a shown menu can fail to arrive; a
        # person whose menu does not come clicks again, so up to three tries
        # share the wait (Escape first closes a menu that opened unannounced).
        for attempt in range(3):
            seen = len(self._popups)
            if attempt:
                key("Escape")
            right_click()
            try:
                where = wait_until("the context menu to open",
                                   lambda: len(self._popups) > seen and self._popups[-1],
                                   TIMEOUT / 3)
                break
            except NotFound:
                if attempt == 2:
                    raise
        if not path:
            return where
        for step in path[:-1]:
            item = find(where, "menu item", step)
            press(item)
            where = find(item, "popup menu")
        press(find(where, "menu item", path[-1]))

    def message_box(self, timeout=None):
        """The shown message box and its text (the non-empty labels, one a line)."""
        box = self.wait_window(None, "alert", timeout)
        return box, "\n".join(name(label) for label in find_all(box, "label") if name(label))

    def answer(self, button, expected=None, timeout=None):
        """Answers the message box by its button text ("OK", "Ja", "Nein") and
        returns the box's text; with expected, the text must be that."""
        box, said = self.message_box(timeout)
        if expected is not None and not _matches(said, expected):
            raise AssertionError("the message box says %r, expected %r" % (said, expected))
        press(find(box, "push button", button))
        wait_until("message box %r to close" % said, lambda: not showing(box))
        return said
