"""The settings dialog: a changed VAT rate and print text are stored by
"Speichern"."""

import re

from merovin_e2e.a11y import find, press, set_text, text
from merovin_e2e.pointer import assert_buttons_stay
from merovin_e2e.steps import quit_program, start_and_log_in

# The cancel button of an editor that holds no change; it reads "Abbrechen" before any load.
CLOSE = re.compile("^(Schließen|Abbrechen)$")

CLOSING_TEXT = "Zahlbar ohne Abzug.\nMit freundlichen Grüßen aus Köln"


def scenario_vat_rate_and_print_text_are_saved(s):
    program, window = start_and_log_in(s)
    program.ui.menu(window, "Admin", "Einstellungen (Allgemein)")
    dialog = program.ui.wait_window("Einstellung", "dialog")
    assert text(find(dialog, "text", "Name")) == s.sql("SELECT firma FROM mrv_parameter")[0][0]

    press(find(dialog, "page tab", "Parameter"))
    set_text(find(dialog, "text", "MwSt. Satz"), "16,5")
    press(find(dialog, "page tab", "Druck"))
    set_text(find(dialog, "text", "Nachtext für Rechnung"), CLOSING_TEXT)
    press(find(dialog, "push button", "Speichern"))
    program.ui.wait_window_gone("Einstellung")

    assert s.sql("SELECT mwstsatz FROM mrv_parameter") == [["16.5"]]
    assert s.sql("SELECT nachtext_re FROM mrv_parameter")[0][0] == "Zahlbar ohne Abzug."
    stored = s.sql("SELECT nachtext_re = E'%s' FROM mrv_parameter" %
                   CLOSING_TEXT.replace("\n", "\\n"))
    assert stored == [["t"]], stored
    quit_program(program)


def scenario_pointer_moves_no_button(s):
    program, window = start_and_log_in(s)
    program.ui.menu(window, "Admin", "Einstellungen (Allgemein)")
    dialog = program.ui.wait_window("Einstellung", "dialog")
    assert_buttons_stay(dialog)
    press(find(dialog, "push button", CLOSE))
    program.ui.wait_window_gone("Einstellung")
    quit_program(program)
