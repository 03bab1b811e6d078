"""The user list and editor: a new user with a login name and a password set
through the two masked queries logs in at the next start; a wrong password is
refused."""

from merovin_e2e.a11y import (click, find, find_all, name, press, set_text, showing, type_text,
                              wait_until)
from merovin_e2e.pointer import assert_buttons_stay
from merovin_e2e.records import new_record, rows_when
from merovin_e2e.steps import VERSION_TITLE, log_in, login_dialog, quit_program

LOGIN, PASSWORD = "jschaefer", "Sommer 2026!"


def answer_password_query(program, prompt, typed):
    """Types into the masked input query that asks prompt and confirms it."""
    query = wait_until("the password query %r" % prompt, lambda: next(
        (w for w in program.ui.windows() if name(w) == "Benutzerpasswort" and
         find_all(w, "label", prompt)), None))
    type_text(find(query, "password text"), typed)
    press(find(query, "push button", "OK"))
    wait_until("the query %r to close" % prompt, lambda: not showing(query))


def log_in_with_password(program, editor, push):
    """Gives the new user its login name and password and saves it; push
    presses or clicks the buttons."""
    set_text(find(editor, "text", "Benutzername"), LOGIN)
    push(find(editor, "push button", "Eingabe Passwort"))
    answer_password_query(program, "Neues Passwort", PASSWORD)
    answer_password_query(program, "Wiederholung", PASSWORD)
    push(find(editor, "push button", "Speichern"))
    program.ui.wait_window_gone("Benutzer: Neuer Benutzer")


def scenario_new_user_logs_in(s):
    program, _, grid, editor = new_record(s, ("Admin", "Benutzer"), "Benutzer: Neuer Benutzer")
    set_text(find(editor, "text", "Name"), "Schäfer")
    set_text(find(editor, "text", "Vorname"), "Jürgen")
    log_in_with_password(program, editor, press)

    assert s.sql("SELECT vollname, aktiv, length(password) FROM benutzer "
                 "WHERE benutzername = '%s'" % LOGIN) == [["Jürgen Schäfer", "1", "32"]]
    rows_when(grid, lambda rows: ["Schäfer", "Jürgen"] in [r[:2] for r in rows],
              "the new user in the list")
    quit_program(program)

    program = s.start()
    dialog = login_dialog(program, s.version)
    user = find(dialog, "text", "Benutzername")
    set_text(user, "")
    type_text(user, LOGIN)
    field = find(dialog, "password text", "Passwort")
    type_text(field, PASSWORD + "x")
    press(find(dialog, "push button", "Anmelden"))
    program.ui.answer("OK", "Ungültiger Benutzername und/oder Passwort!")
    program.ui.wait_window(VERSION_TITLE % s.version, "dialog")
    set_text(field, "")
    window = log_in(program, s.version, LOGIN, PASSWORD)
    panels = [name(label) for label in find_all(find(window, "status bar"), "label")]
    assert panels[2] == "Jürgen Schäfer", panels
    quit_program(program)


def scenario_pointer_moves_no_button_and_password_is_typed(s):
    program, _, _, editor = new_record(s, ("Admin", "Benutzer"), "Benutzer: Neuer Benutzer")
    assert_buttons_stay(editor)
    # Clicked with the pointer, each the first time it comes over the button.
    log_in_with_password(program, editor, click)
    assert s.sql("SELECT length(password) FROM benutzer WHERE benutzername = '%s'" %
                 LOGIN) == [["32"]]
    quit_program(program)
