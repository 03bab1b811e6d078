"""The payment-terms dialog, on a table that holds terms: a new term is added
and made the default; the edit area stays on the saved term, the database then
holds exactly one default, and the grid ticks it."""

import os

from merovin_e2e.a11y import find, press, set_text, text, wait_until
from merovin_e2e.pointer import assert_buttons_stay
from merovin_e2e.records import column, rows_when
from merovin_e2e.steps import quit_program, start_and_log_in


def set_number(field, value):
    """Sets a number field as its accessible value."""
    field.queryValue().currentValue = value


def scenario_new_term_becomes_the_default(s):
    program, window = start_and_log_in(s)  # the start brings the structure up
    s.sql("TRUNCATE zahlungsbedingung RESTART IDENTITY; "
          "INSERT INTO zahlungsbedingung (anzeigename, tagenetto, skonto, tageskonto, aktiv, "
          "standard) VALUES ('A Sofort', 1, 0, 0, 1, 0), ('B 14 Tage', 14, 0, 0, 1, 1)")
    program.ui.menu(window, "Admin", "Zahlungsbedingung")
    dialog = program.ui.wait_window("Zahlungsbedingung", "dialog")
    grid = find(dialog, "tree")
    before = 2

    press(find(dialog, "push button", "Neu"))
    set_text(find(dialog, "text", "Anzeigename"), "30 Tage 2 % Skonto 10 Tage")
    set_number(find(dialog, "spin button", "Netto - Tage"), 30)
    set_number(find(dialog, "spin button", "Skonto - Tage"), 10)
    set_text(find(dialog, "text", "Skonto - Satz"), "2,00")
    press(find(dialog, "push button", "Übernehmen"))
    rows_when(grid, lambda rows: len(rows) == before + 1, "the new term listed")
    # The edit area and the counter stay on the saved term.
    find(dialog, "label", "3 von 3")
    wait_until("the saved term shown", lambda: text(
        find(dialog, "text", "Anzeigename")) == "30 Tage 2 % Skonto 10 Tage")
    assert s.sql("SELECT tagenetto, tageskonto, skonto, aktiv, standard FROM zahlungsbedingung "
                 "WHERE anzeigename = '30 Tage 2 % Skonto 10 Tage'") == [
        ["30", "10", "2.00", "1", "0"]]
    press(find(dialog, "push button", "Als Standard setzen"))
    press(find(dialog, "push button", "Übernehmen"))

    wait_until("the new default in the database", lambda: s.sql(
        "SELECT anzeigename FROM zahlungsbedingung WHERE standard = 1") == [
        ["30 Tage 2 % Skonto 10 Tage"]])
    headers, rows = rows_when(grid, lambda rows: len(rows) == before + 1, "the grid read again")
    names, ticks = column(headers, rows, "Anzeigename im MRV"), column(headers, rows, "Std.")
    assert [n for n, t in zip(names, ticks) if t == "Ja"] == ["30 Tage 2 % Skonto 10 Tage"], rows
    assert set(ticks) <= {"Ja", "Nein"}, rows
    press(find(dialog, "push button", "Schließen"))
    program.ui.wait_window_gone("Zahlungsbedingung")
    quit_program(program)


def _dialog_with_terms(s):
    program, window = start_and_log_in(s)
    s.sql("INSERT INTO zahlungsbedingung (anzeigename, tagenetto, skonto, tageskonto, aktiv, "
          "standard) VALUES ('A Sofort', 1, 0, 0, 1, 1)")
    program.ui.menu(window, "Admin", "Zahlungsbedingung")
    return program, program.ui.wait_window("Zahlungsbedingung", "dialog")


def _close(program, dialog):
    press(find(dialog, "push button", "Schließen"))
    program.ui.wait_window_gone("Zahlungsbedingung")
    quit_program(program)


def scenario_pointer_moves_no_button(s):
    program, dialog = _dialog_with_terms(s)
    assert_buttons_stay(dialog)
    _close(program, dialog)


def scenario_export_writes_the_terms(s):
    program, dialog = _dialog_with_terms(s)
    exported = s.user_file("TEMP", "GitterExport.xlsx")
    press(find(dialog, "push button", "Tabelle nach EXCEL exportieren"))
    wait_until("the exported workbook", lambda: os.path.isfile(exported) and
               open(exported, "rb").read(2) == b"PK")
    opened = wait_until("the workbook handed to the desktop", lambda: s.calls("xdg-open"))
    assert [c.args[-1] for c in opened] == [exported], opened
    _close(program, dialog)
