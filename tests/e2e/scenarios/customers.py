"""The customer list and editor: a new customer typed in with umlauts is saved,
listed and stored as typed."""

from merovin_e2e.a11y import find, press, set_text
from merovin_e2e.records import new_record, rows_when
from merovin_e2e.steps import quit_program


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
