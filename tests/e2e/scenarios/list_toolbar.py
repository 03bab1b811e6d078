"""The tool bar of a list window as a person sees it: buttons with pictures,
those without a caption known by their hint and no wider than their picture,
the cell-text field on the bar; and Qt's own texts in German."""

import os

from Xlib import X, display

from merovin_e2e.a11y import extents, find, key, menu_items, name
from merovin_e2e.documents import open_list
from merovin_e2e.steps import quit_program, start_and_log_in

PICTURE_ONLY = ["Tabelle nach EXCEL exportieren", "Zeilenhöhe in der Tabelle automatisch anpassen",
                "Tablle aufklappen", "Tablle zuklappen", "Suchfenster für Hauptgitter"]


def colours(node):
    """The distinct colours shown inside the node: a blank button has two or
    three (face, frame), one with a picture many more."""
    x, y, width, height = extents(node)
    screen = display.Display(os.environ["DISPLAY"])
    try:
        image = screen.screen().root.get_image(x + 2, y + 2, width - 4, height - 4, X.ZPixmap,
                                               0xFFFFFFFF)
        data = image.data
        return {bytes(data[i:i + 3]) for i in range(0, len(data), 4)}
    finally:
        screen.close()


def scenario_bar_buttons_show_pictures(s):
    program, window = start_and_log_in(s)
    page, _ = open_list(program, window, "Kunden", "Kunden")
    bar = find(page, "tool bar")
    for hint in PICTURE_ONLY:
        button = find(bar, "push button", hint)
        _, _, width, _ = extents(button)
        assert width < 40, "%s is %d wide: it shows a caption" % (hint, width)
        assert len(colours(button)) > 4, "%s shows no picture" % hint
    for captioned in ["Aktualisieren", "Text in Zwischenablage kopieren"]:
        button = find(bar, "push button", captioned)
        assert len(colours(button)) > 4, "%s shows no picture" % captioned
    # The cell text stays on the bar, not in its overflow.
    cell_text = find(bar, "text", "Inhalt der aktuell selektierten Zelle")
    bar_x, _, bar_width, _ = extents(bar)
    x, _, width, _ = extents(cell_text)
    assert bar_x <= x and x + width <= bar_x + bar_width, (x, width, bar_x, bar_width)
    quit_program(program)


def scenario_text_field_menu_is_german(s):
    program, window = start_and_log_in(s)
    page, _ = open_list(program, window, "Auftrag", "Aufträge")
    menu = program.ui.context_menu(find(page, "text", "Nummer"))
    entries = [entry.split("\t")[0] for entry in menu_items(menu)]
    assert "Rückgängig" in entries and "Einfügen" in entries, entries
    key("Escape")
    assert name(window) == "Merovin"
    quit_program(program)
