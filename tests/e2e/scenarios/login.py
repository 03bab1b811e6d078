"""The login dialog: the first user logs in, refusals keep the dialog open,
closing it ends the program quietly, the next start remembers the name."""

import os

from merovin_e2e.a11y import (find, focused, key, length, press, role, set_text, text, type_text,
                              wait_until)
from merovin_e2e.steps import VERSION_TITLE, log_in, login_dialog, quit_program


def scenario_first_user_logs_in(s):
    program = s.start()
    login, password = s.first_user()
    dialog = login_dialog(program, s.version)
    assert text(find(dialog, "text", "Benutzername")) == ""
    assert find(dialog, "push button", "Anmelden")
    log_in(program, s.version, login, password)
    # The first start brought the bootstrap database up to the program's structure.
    assert s.sql("SELECT mrv_version FROM mrv_parameter") == [[s.version]]
    with open(s.user_file("INI", "Haupt.ini")) as f:
        assert "UserName=%s" % login in f.read().splitlines()
    quit_program(program)
    assert not os.path.exists(s.user_file("TEMP")), "the temporary folder outlived the program"


REFUSALS = [
    # user name, password, the warning
    ("", "", "Anmeldename -- fehlt!"),
    ("niemand", "geheim", "Anmeldename -- nicht gültig!"),
    ("{login}", "   ", "Passwort -- fehlt!"),
    ("{login}", "{password}x", "Ungültiger Benutzername und/oder Passwort!"),
    ("{login}", " {password}", "Ungültiger Benutzername und/oder Passwort!"),
]


def scenario_refusals_keep_the_dialog_open(s):
    program = s.start()
    login, password = s.first_user()
    dialog = login_dialog(program, s.version)
    user = find(dialog, "text", "Benutzername")
    field = find(dialog, "password text", "Passwort")
    button = find(dialog, "push button", "Anmelden")
    for name, typed, warning in REFUSALS:
        name, typed = (v.format(login=login, password=password) for v in (name, typed))
        set_text(user, name)
        set_text(field, "")
        if typed:
            type_text(field, typed)
        press(button)
        program.ui.answer("OK", warning)
        # The dialog stays with the input as it was.
        assert program.ui.wait_window(VERSION_TITLE % s.version, "dialog")
        assert text(user) == name
        assert length(field) == len(typed)
        assert "frame" not in [role(w) for w in program.ui.windows()], "a main window opened"
    # Letter case and surrounding blanks of the name do not matter; the name is
    # stored trimmed.
    set_text(user, "  " + login.upper() + " ")
    set_text(field, "")
    type_text(field, password)
    press(button)
    program.ui.wait_window("Merovin", "frame")
    with open(s.user_file("INI", "Haupt.ini")) as f:
        assert "UserName=%s" % login.upper() in f.read().splitlines()
    quit_program(program)


def scenario_closing_the_dialog_ends_quietly(s):
    program = s.start()
    login, _ = s.first_user()
    dialog = login_dialog(program, s.version)
    user = find(dialog, "text", "Benutzername")
    field = find(dialog, "password text", "Passwort")
    type_text(user, login)
    # Escape is no way out: the dialog stays with what was typed. A key typed
    # after it arrives only once the Escapes are handled.
    key("Escape", user)
    key("Escape", field)
    type_text(field, "x")
    assert program.running(), "Escape ended the program"
    assert program.ui.wait_window(VERSION_TITLE % s.version, "dialog")
    assert text(user) == login
    program.close_window(VERSION_TITLE % s.version)
    code = program.exit_code()
    assert code == 0, "exit code %d after closing the login dialog" % code


def scenario_next_start_remembers_the_name(s):
    login, password = s.first_user()
    program = s.start()
    log_in(program, s.version, login, password)
    quit_program(program)

    program = s.start()
    dialog = login_dialog(program, s.version)
    assert text(find(dialog, "text", "Benutzername")) == login
    field = find(dialog, "password text", "Passwort")
    wait_until("the focus in the password field", lambda: focused(field))
    log_in(program, s.version, login, password)
    quit_program(program)
