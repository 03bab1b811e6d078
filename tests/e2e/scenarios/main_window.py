"""The main window after a login: title, menu, status bar; closing it ends the
program with exit code 0."""

import datetime
import re

from merovin_e2e.a11y import find, find_all, menu_items, name, press, role, wait_until
from merovin_e2e.steps import quit_program, start_and_log_in


def scenario_title_menu_and_status_bar(s):
    program, window = start_and_log_in(s)
    logged_in = datetime.datetime.now()
    assert name(window) == "Merovin"

    bar = find(window, "menu bar")
    assert menu_items(bar) == ["MRV", "Kunden", "Artikel", "Auftrag", "Rechnung", "Admin"]
    setup = find(bar, "menu item", "MRV")
    press(setup)
    assert menu_items(find(setup, "popup menu")) == ["Formular Reset"]
    admin = find(bar, "menu item", "Admin")
    press(admin)
    # The development menu is there only on the development server.
    assert menu_items(find(admin, "popup menu")) == [
        "Benutzer", "Einstellungen (Allgemein)", "Zahlungsbedingung"]

    panels = [name(label) for label in find_all(find(window, "status bar"), "label")]
    assert panels[0] == "Version: %s" % s.version, panels
    shown = re.fullmatch(r"LogOn: (\d\d\.\d\d\.\d{4} \d\d:\d\d) h", panels[1])
    assert shown, panels
    at = datetime.datetime.strptime(shown.group(1), "%d.%m.%Y %H:%M")
    assert abs((at - logged_in.replace(second=0, microsecond=0)).total_seconds()) <= 60, panels
    full_name = s.sql("SELECT vollname FROM benutzer WHERE benutzername = '%s'" %
                      s.first_user()[0])[0][0]
    assert panels[2] == full_name, panels
    quit_program(program)


def scenario_form_reset_without_a_tab_asks_nothing(s):
    program, window = start_and_log_in(s)
    program.ui.menu(window, "MRV", "Formular Reset")
    # The command ran (the menu closed again) and left no question behind.
    wait_until("the MRV menu to close", lambda: not find_all(window, "menu item", "Formular Reset"))
    others = [name(w) for w in program.ui.windows() if role(w) != "frame"]
    assert others == [], "windows after the command: %s" % others
    quit_program(program)
