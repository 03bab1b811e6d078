"""The pointer moved over a window's buttons as a person moves it: each button's
hint shows in the status bar, and neither the window nor any button may move or
change its size for it."""

import pyatspi

from .a11y import NotFound, _safe, describe, enabled, extents, find_all, name, role, wait_until


def hover(node):
    """Moves the pointer to the middle of the node, without a click."""
    x, y, width, height = extents(node)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "abs")


def _has_place(node):
    try:
        extents(node)
        return True
    except NotFound:
        return False


def _buttons(window):
    return [b for b in find_all(window, "push button") if _has_place(b)]


def _places(window, buttons):
    return [extents(window)] + [extents(b) for b in buttons]


def _hint_shown(window, hint):
    # The panel holds the whole hint, however much of it fits.
    return any(name(label) == hint for label in find_all(window, "label", only_showing=False))


def assert_buttons_stay(window):
    """Hovers every shown button of the window in turn; after each one whose
    hint reaches the status bar, every place must be the same as before."""
    buttons = _buttons(window)
    before = _places(window, buttons)
    hinted = 0
    for button in buttons:
        hover(button)
        hint = _safe(lambda: button.description)
        if not hint or not enabled(button):
            continue
        wait_until("the hint of %s" % describe(role(button), name(button)),
                   lambda: _hint_shown(window, hint))
        hinted += 1
        after = _places(window, buttons)
        assert after == before, "the hint of %r moved: %r -> %r" % (hint, before, after)
    assert hinted > 0, "no button showed a hint"
