"""The customer list and editor: a new customer typed in with umlauts is saved,
listed and stored as typed; the list's "Filter" panel hides and comes back; a
header filter is shown in the grid's filter box and cleared there; the
salutation's completion list lets the next click through, and the remark keeps
a typed tab."""

import pyatspi

from merovin_e2e.a11y import (click, column, extents, find, find_all, focused, key, press, role,
                              set_text, text, type_text, wait_until)
from merovin_e2e.documents import open_list
from merovin_e2e.pointer import assert_buttons_stay
from merovin_e2e.records import new_record, rows_when
from merovin_e2e.steps import quit_program, start_and_log_in


def scenario_new_customer_is_saved_and_listed(s):
    program, _, grid, editor = new_record(s, ("Kunden",), "Kunde: Neuer Kunde")
    set_text(find(editor, "text", "Name"), "Müller & Söhne GmbH")
    set_text(find(editor, "text", "Str"), "Hohe Straße 5")
    set_text(find(editor, "text", "PLZ"), "50667")
    set_text(find(editor, "text", "Ort"), "Köln")
    press(find(editor, "push button", "Speichern"))
    program.ui.wait_window_gone("Kunde: Neuer Kunde")

    stored = s.sql("SELECT name, str, plz, ort, land, aktiv FROM kunden")
    assert stored == [
        ["Müller & Söhne GmbH", "Hohe Straße 5", "50667", "Köln", "DE", "1"]], stored
    shown = ["Müller & Söhne GmbH", "Hohe Straße 5", "50667", "Köln"]
    headers, rows = rows_when(grid, lambda rows: [r[:4] for r in rows] == [shown],
                              "the new customer in the list")
    assert headers[:4] == ["Name", "Str.", "PLZ", "Ort"], headers
    quit_program(program)


def _filter_button(page):
    """The button at the window's edge that shows the hidden "Filter" panel."""
    return wait_until("the button that shows the filter panel", lambda: next(
        (b for b in find_all(page, "push button", "Filter")), None))


def scenario_filter_panel_hidden_and_shown_again(s):
    program, window = start_and_log_in(s)
    program.ui.menu(window, "Kunden")
    page = find(window, "frame", "Kunden")
    press(find(page, "push button", "Ausblenden"))
    wait_until("the filter panel to hide",
               lambda: not find_all(page, "push button", "Ausblenden"))
    press(_filter_button(page))
    find(page, "push button", "Ausblenden")  # the panel's caption again
    wait_until("the edge button to go", lambda: not find_all(page, "push button", "Filter"))
    quit_program(program)



def scenario_header_filter_shown_in_filter_box_and_cleared_there(s):
    program, window = start_and_log_in(s)
    for name, town in (("Meier", "Bonn"), ("Schulz", "Köln")):
        s.sql("INSERT INTO kunden (aktiv, name, ort, mwst) VALUES (1, '%s', '%s', 1)"
              % (name, town))
    page, grid = open_list(program, window, "Kunden", "Kunden")
    rows_when(grid, lambda rows: len(rows) == 2, "both customers listed")

    # The filter button at the right edge of the "Ort" caption (above the filter
    # row), then "Bonn" ticked.
    x, y, width, height = extents(grid.queryTable().getColumnHeader(column(grid, "Ort")))
    # The pop-up is no child of the application in the tree: it is found, as a
    # screen reader finds it, by the event that tells it is shown.
    shown = []
    listener = lambda event: event.detail1 and shown.append(event.source)
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:showing")
    pyatspi.Registry.generateMouseEvent(x + width - 9, y + 8, "b1c")
    buttons = wait_until("the header filter to open", lambda: next(
        (w for w in shown if role(w) not in ("table cell", "label", "push button")
         and find_all(w, "push button", "OK")), None))
    popup = buttons.parent  # the buttons' row stands below the list of values
    pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:showing")
    bonn = find(popup, None, "Bonn")
    x, y, width, height = extents(bonn)
    pyatspi.Registry.generateMouseEvent(x + 8, y + height // 2, "b1c")
    press(find(buttons, "push button", "OK"))
    rows_when(grid, lambda rows: [row[0] for row in rows] == ["Meier"], "only the customer in Bonn")

    # The filter box says why Schulz is missing, and its button brings him back.
    find(page, "label", "[Ort] = 'Bonn'")
    press(find(page, "push button", "Filter löschen"))
    rows_when(grid, lambda rows: len(rows) == 2, "both customers listed again")
    wait_until("the filter box to go",
               lambda: not find_all(page, "label", "[Ort] = 'Bonn'"))
    quit_program(program)


def scenario_pointer_moves_no_button(s):
    program, _, _, editor = new_record(s, ("Kunden",), "Kunde: Neuer Kunde")
    assert_buttons_stay(editor)
    press(find(editor, "push button", "Abbrechen"))
    program.ui.answer("Ja", "Schließen ohne Speichern?")
    program.ui.wait_window_gone("Kunde: Neuer Kunde")
    quit_program(program)


def scenario_salutation_list_and_tab_in_the_remark(s):
    program, _, _, editor = new_record(s, ("Kunden",), "Kunde: Neuer Kunde")
    salutation = find(find(editor, "combo box", "Anrede"), "text")
    town = find(editor, "text", "Ort")
    remark = find(editor, "text", "Bemerkung")
    # The beginning of an entry opens the list of completions; a click on
    # "Ort" beside it lands there, and what is typed next goes there too.
    type_text(salutation, "Fa")
    click(town)
    wait_until("the focus in Ort", lambda: focused(town))
    type_text(town, "Bonn")
    assert text(town) == "Bonn", text(town)
    assert text(salutation) == "", "a beginning of an entry was taken: %r" % text(salutation)
    # A whole entry is taken; the remark takes a tab as typed.
    type_text(salutation, "Firma")
    click(remark)
    wait_until("the focus in Bemerkung", lambda: focused(remark))
    type_text(remark, "a")
    key("Tab")
    type_text(remark, "b")
    assert focused(remark), "Tab left the remark"
    press(find(editor, "push button", "Speichern"))
    program.ui.wait_window_gone("Kunde: Neuer Kunde")
    stored = s.sql("SELECT anrede, ort, bemerkung FROM kunden")
    assert stored == [["Firma", "Bonn", "a\tb"]], stored
    quit_program(program)
