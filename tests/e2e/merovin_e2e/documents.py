"""Steps of the document windows: the customer and articles a document needs
(inserted as a fixture), an order made on the server the way the program makes
it, the pickers, the document editor, the creation dialog and the PDFs."""

import re
import subprocess
import tempfile

import pyatspi

from .a11y import cell, click, find, focus, key, length, press, table, text, type_text, wait_until

CUSTOMER = ("Frau", "Erika", "Muster", "Lindenstr. 5", "10115", "Berlin",
            "erika.muster@example.org")
ARTICLES = [
    # description, article number, unit, price
    ("Fliesen verlegen", "A-100", "m2", "42.50"),
    ("Silikonfuge", "A-200", "lfm", "7.35"),
]


def insert_customer_and_articles(s):
    """The customer and the two articles; gives the customer's key. The tables
    exist once the program has brought the database up to its structure."""
    customer = s.sql(
        "INSERT INTO kunden (aktiv, kundenr, anrede, vorname, name, str, plz, ort, mail, mwst) "
        "VALUES (1, 'K-1', '%s', '%s', '%s', '%s', '%s', '%s', '%s', 1) RETURNING lfdnr" %
        CUSTOMER)[0][0]
    for article in ARTICLES:
        s.sql("INSERT INTO artikel (aktiv, bezeichnung, artnr, einheit, preisvk) "
              "VALUES (1, '%s', '%s', '%s', %s)" % article)
    return int(customer)


def insert_order(s, quantities=("12.5", "3")):
    """An order of the customer with both articles in the given quantities,
    made through the server's own document procedure; gives (key, number)."""
    customer = insert_customer_and_articles(s)
    order = int(s.sql("SELECT returnint FROM sp_auftrag(task => 'new_Auftrag', kunde => %d)" %
                      customer)[0][0])
    for article, quantity in zip((1, 2), quantities):
        s.sql("SELECT returnstr FROM sp_auftrag(task => 'Auftrag_add_Posi', auflfdnr => %d, "
              "arlfdnr => %d)" % (order, article))
        s.sql("UPDATE auftrag_posi SET menge = %s WHERE auflfdnr = %d AND arlfdnr = %d" %
              (quantity, order, article))
    s.sql("SELECT returnstr FROM sp_auftrag(task => 'Auftrag_berechnen', auflfdnr => %d)" % order)
    number = s.sql("SELECT nummer FROM auftrag WHERE lfdnr = %d" % order)[0][0]
    return order, number


def insert_invoice(s):
    """The final invoice of such an order, created on the server as the creation
    dialog does it (number, status 4); gives (key, number)."""
    order, _ = insert_order(s)
    invoice = int(s.sql("SELECT returnint FROM sp_rechnung(task => 'new_Rechnung', "
                        "auflfdnr => %d, art => 'R', rart => 'R')" % order)[0][0])
    s.sql("SELECT returnstr FROM sp_rechnung(task => 'Rechnung_erstellen', relfdnr => %d)" %
          invoice)
    return invoice, s.sql("SELECT nummer FROM auftrag WHERE lfdnr = %d" % invoice)[0][0]


def totals(s, key):
    """Summe, Netto, MwSt_Wert and Brutto of a document as the database holds them."""
    return s.sql("SELECT summe, netto, mwst_wert, brutto FROM auftrag WHERE lfdnr = %d" % key)[0]


def server_totals(s, key):
    """The totals the server computes from the stored positions, without changing them."""
    return s.sql(
        "SELECT sum(round(p.menge * p.preis, 2)), sum(round(p.menge * p.preis, 2)) - "
        "coalesce(a.rabatt_wert, 0) - coalesce(a.abschlag, 0) FROM auftrag a "
        "JOIN auftrag_posi p ON p.auflfdnr = a.lfdnr WHERE a.lfdnr = %d "
        "GROUP BY a.rabatt_wert, a.abschlag" % key)[0]


def row_of(grid, header, value):
    """The index of the first row of a grid whose cell under header shows value."""
    def find_row():
        headers, rows = table(grid)
        if header not in headers:  # the grid is still being built
            return None
        place = headers.index(header)
        return next((str(i) for i, r in enumerate(rows) if r[place] == value), None)
    return int(wait_until("a row with %s %r" % (header, value), find_row))


def pick(program, title, header, value):
    """Picks the row showing value in the picker window (double click)."""
    picker = program.ui.wait_window(title, "dialog")
    grid = find(picker, "tree")
    click(cell(grid, row_of(grid, header, value), header), double=True)
    program.ui.wait_window_gone(title)


def open_list(program, window, command, tab):
    """Opens a list window (a frame inside the main window) from the menu bar;
    gives the window and its grid."""
    program.ui.menu(window, command)
    page = find(window, "frame", tab)
    grid = find(page, "tree")
    return page, grid


def shown(editor, caption):
    return text(find(editor, "text", caption))


def edit_cell(grid, row, header, value):
    """Edits a grid cell as a person does: double click, replace the text, Enter."""
    target = cell(grid, row, header)
    before = text(target)
    click(target, double=True)
    for _ in range(len(before) + 8):
        key("BackSpace")
    for _ in range(len(before) + 8):
        key("Delete")
    pyatspi.Registry.generateKeyboardEvent(0, value, pyatspi.KEY_STRING)
    key("Enter")


def retype(field, value):
    """Replaces a field's text key by key, as a person does (so that the field
    reports the edit)."""
    focus(field)
    key("End")
    while length(field):
        key("BackSpace")
    type_text(field, value)


def create(program, kind):
    """In the creation dialog of a document of that kind ("Auftrag", "Rechnung",
    title ending in kind or "Rechnungskorrektur"): the create button; waits until
    the dialog has closed."""
    dialog = program.ui.wait_window(re.compile("Beleg Erstellung: .*"), "dialog")
    press(find(dialog, "push button", kind + " erstellen"))
    program.ui.wait_window_gone(re.compile("Beleg Erstellung: .*"))


def stored_document(s, kind, key):
    """Name and bytes of the stored document (kind, key) in Dokumente."""
    rows = s.sql("SELECT name, encode(daten, 'hex') FROM dokumente "
                 "WHERE objektart = '%s' AND objektid = %d" % (kind, key))
    assert len(rows) == 1, "stored documents (%s, %d): %s" % (kind, key, [r[0] for r in rows])
    name, data = rows[0][0], bytes.fromhex(rows[0][1])
    if data.startswith(b"%PDF"):
        assert_pdfa_syntax(name, data)
    return name, data


def assert_pdfa_syntax(name, data):
    """qpdf's check passes and, as PDF/A wants, every endstream keyword follows an
    end of line."""
    total = data.count(b"endstream")
    after_eol = data.count(b"\nendstream") + data.count(b"\rendstream")
    assert total > 0 and after_eol == total, "%s: %d of %d endstream after an end of line" % (
        name, after_eol, total)
    with tempfile.NamedTemporaryFile(suffix=".pdf") as file:
        file.write(data)
        file.flush()
        done = subprocess.run(["qpdf", "--check", file.name], capture_output=True, text=True)
    assert done.returncode == 0, "%s: qpdf --check: %s" % (name, done.stdout + done.stderr)


def pdf_info(path):
    """pdfinfo's fields of a PDF file as a dict."""
    done = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True)
    return dict(line.split(":", 1) for line in done.stdout.splitlines() if ":" in line)


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                          check=True).stdout


def mail_call(s, subject):
    """The one recorded xdg-email call with that subject: its recipients and files."""
    calls = [c for c in s.calls("xdg-email") if subject in c.args]
    assert len(calls) == 1, "xdg-email calls: %s" % s.calls("xdg-email")
    return calls[0]


def visible_rows(grid):
    headers, rows = table(grid)
    return [dict(zip(headers, r)) for r in rows]


def open_order(program, window, s):
    """An order made on the server, opened from the order list with a double
    click; gives its key, its number and the editor."""
    order, number = insert_order(s)
    _, orders = open_list(program, window, "Auftrag", "Aufträge")
    click(cell(orders, row_of(orders, "Nummer", number), "Nummer"), double=True)
    return order, number, program.ui.wait_window("Auftrag: " + number, "dialog")
