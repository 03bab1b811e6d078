"""Steps of the record windows: lists whose rows come after a refresh, editors
opened from them."""

import pyatspi

from .a11y import find, find_all, press, table, wait_until
from .steps import start_and_log_in


def rows_when(grid, test, what):
    """The grid's headers and rows once test(rows) holds; waits for the list's
    next read."""
    def current():
        headers, rows = table(grid)
        return (headers, rows) if test(rows) else None

    return wait_until(what, current)


def column(headers, rows, title):
    """The cells of one shown column, top to bottom."""
    at = headers.index(title)
    return [row[at] for row in rows]


def labelled(root, caption):
    """The control the label reading caption stands for. On Linux Qt names a
    combo box by its current text; its caption is the label's "label for"
    relation, which a screen reader follows."""
    def target():
        for label in find_all(root, "label", caption):
            for relation in label.getRelationSet() or []:
                if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                    return relation.getTarget(0)
        return None

    return wait_until("the control labelled %r" % caption, target)


def new_record(session, menu_path, title):
    """Logs in, opens a list window through the menu bar and, with its "Neu",
    the editor of a new record; gives the program, the main window, the list's
    grid and the editor titled title."""
    program, window = start_and_log_in(session)
    program.ui.menu(window, *menu_path)
    grid = find(window, "tree")
    press(find(window, "push button", "Neu"))
    return program, window, grid, program.ui.wait_window(title, "dialog")
