"""Steps that many scenarios share: the way in and the way out."""

from .a11y import find, key, set_text, text, type_text

VERSION_TITLE = "Merovin     (%s)"


def login_dialog(program, version):
    """The login dialog once the start sequence has shown it."""
    return program.ui.wait_window(VERSION_TITLE % version, "dialog")


def log_in(program, version, login, password):
    """Types name and password, Enter in the password field; gives the main window."""
    dialog = login_dialog(program, version)
    user = find(dialog, "text", "Benutzername")
    if text(user) != login:
        set_text(user, "")
        type_text(user, login)
    field = find(dialog, "password text", "Passwort")
    type_text(field, password)
    key("Enter", field)
    window = program.ui.wait_window("Merovin", "frame")
    program.ui.wait_window_gone(VERSION_TITLE % version)
    return window


def start_and_log_in(session):
    """Starts the program and logs in with the cluster's first user."""
    program = session.start()
    login, password = session.first_user()
    return program, log_in(program, session.version, login, password)


def quit_program(program):
    """Closes the main window with its close box; the process must end with 0."""
    program.close_window("Merovin")
    code = program.exit_code()
    assert code == 0, "exit code %d after closing the main window" % code
