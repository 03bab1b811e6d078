"""The document editor: a new order from the order list's "Neu" (customer
picker), two positions from the article picker, a quantity changed with the
totals following as they are typed, saved with the server's totals."""

import re

from merovin_e2e.a11y import find, press, table, wait_until
from merovin_e2e.documents import (edit_cell, insert_customer_and_articles, open_list,
                                   open_order, pick, server_totals, shown, totals)
from merovin_e2e.pointer import assert_buttons_stay
from merovin_e2e.steps import quit_program, start_and_log_in

# The cancel button of an editor that holds no change; it reads "Abbrechen" before any load.
CLOSE = re.compile("^(Schließen|Abbrechen)$")


def scenario_new_order_with_two_positions(s):
    program, window = start_and_log_in(s)
    insert_customer_and_articles(s)
    page, orders = open_list(program, window, "Auftrag", "Aufträge")
    press(find(page, "push button", "Neu"))
    pick(program, "Kundenauswahl", "Name", "Muster")

    editor = program.ui.wait_window("Auftrag: %s" % s.sql("SELECT max(nummer) FROM auftrag")[0][0],
                                    "dialog")
    number = s.sql("SELECT nummer FROM auftrag")[0][0]
    assert shown(editor, "Name") == "Muster"
    assert shown(editor, "Nummer") == number
    add = find(editor, "push button", "Position hinzufügen")
    for article in ("Fliesen verlegen", "Silikonfuge"):
        press(add)
        pick(program, "Artikelauswahl", "Bezeichnung", article)
    positions = find(editor, "tree")
    wait_until("two positions", lambda: len(table(positions)[1]) == 2)
    headers, rows = table(positions)
    assert [r[headers.index("Bezeichnung")] for r in rows] == ["Fliesen verlegen", "Silikonfuge"]
    # Added on the server: the shown totals are the server's.
    assert shown(editor, "Summe") == "49,85 €"
    assert shown(editor, "Brutto") == "59,32 €"

    edit_cell(positions, 0, "Menge", "12,5")
    wait_until("the totals after the new quantity", lambda: shown(editor, "Summe") == "538,60 €")
    assert table(positions)[1][0][headers.index("Summe")] == "531,25 €"
    assert shown(editor, "Netto") == "538,60 €"
    assert shown(editor, "MwSt. (€)") == "102,33 €"
    assert shown(editor, "Brutto") == "640,93 €"

    press(find(editor, "push button", "Speichern"))
    program.ui.wait_window_gone(editor.name)
    key = int(s.sql("SELECT lfdnr FROM auftrag")[0][0])
    assert s.sql("SELECT art, status, name, mail FROM auftrag") == [
        ["A", "1", "Muster", "erika.muster@example.org"]]
    assert s.sql("SELECT posnr, bezeichnung, menge, preis, gpreis FROM auftrag_posi "
                 "ORDER BY posnr") == [["1", "Fliesen verlegen", "12.50", "42.5000", "531.2500"],
                                       ["2", "Silikonfuge", "1.00", "7.3500", "7.3500"]]
    assert totals(s, key) == ["538.6000", "538.6000", "102.3300", "640.9300"]
    assert server_totals(s, key) == ["538.60", "538.6000"]
    # The list shows the saved order.
    wait_until("the order in the list", lambda: any(
        number in r for r in table(orders)[1]) and any("538,60 €" in r for r in table(orders)[1]))
    quit_program(program)


def scenario_pointer_moves_no_button(s):
    program, window = start_and_log_in(s)
    _, number, editor = open_order(program, window, s)
    assert_buttons_stay(editor)
    press(find(editor, "push button", CLOSE))
    program.ui.wait_window_gone("Auftrag: " + number)
    quit_program(program)
