"""The quote and order list: the final invoice of an order made from the
list's context menu, finalised in the invoice editor's creation dialog, stored
as PDF/A-3 and handed to the mail client; the selection count after a filter
empties the list; a footer summary changed through the footer's menu; a
column hidden through the header's menu; the list grouped by a column through
the header's menu."""

import os
import re

import pyatspi

from merovin_e2e.a11y import (cell, column, extents, find, key, press, set_text, table,
                               wait_until)
from merovin_e2e.documents import (create, insert_order, mail_call, open_list, pdf_info, pdf_text,
                                   row_of, shown, stored_document)
from merovin_e2e.records import rows_when
from merovin_e2e.steps import quit_program, start_and_log_in


def scenario_final_invoice_from_the_order(s):
    program, window = start_and_log_in(s)
    order, number = insert_order(s)
    _, orders = open_list(program, window, "Auftrag", "Aufträge")
    program.ui.context_menu(cell(orders, row_of(orders, "Nummer", number), "Nummer"),
                            "Auftrag", "Rechnung/Schlussrechnung erstellen")

    editor = program.ui.wait_window("Rechnung: ", "dialog")
    invoice = int(s.sql("SELECT lfdnr FROM auftrag WHERE art = 'R'")[0][0])
    assert s.sql("SELECT status, r_art, auflfdnr, nummer IS NULL FROM auftrag "
                 "WHERE lfdnr = %d" % invoice) == [["1", "R", str(order), "t"]]
    assert shown(editor, "Netto") == "553,30 €"
    press(find(editor, "push button", "Beleg Erstellen/Entwurf"))
    dialog = program.ui.wait_window("Beleg Erstellung: Rechnung", "dialog")
    assert shown(dialog, "Nummer") == "", shown(dialog, "Nummer")
    create(program, "Rechnung")
    # Finalised: the editor closes by itself and asks nothing about the draft.
    program.ui.wait_window_gone(re.compile("Rechnung: .*"))

    status, invoice_number, paid = s.sql(
        "SELECT status, nummer, coalesce(r_bezahlt, 0) FROM auftrag WHERE lfdnr = %d" %
        invoice)[0]
    assert status == "4" and paid == "0"
    assert re.fullmatch(r"\d{2}3\d{4}", invoice_number), invoice_number
    assert s.sql("SELECT r_datum = current_date FROM auftrag WHERE lfdnr = %d" % invoice) == [["t"]]

    name, data = stored_document(s, "R", invoice)
    assert name == "RE_%s.pdf" % invoice_number
    path = os.path.join(s.dir, name)
    with open(path, "wb") as f:
        f.write(data)
    info = pdf_info(path)
    assert info["PDF version"].strip() == "1.7", info
    assert re.search(rb"pdfaid:part(>|=\")3", data), "no PDF/A-3 identification in the XMP"
    content = pdf_text(path)
    assert invoice_number in content and "658,43" in content, content

    mail = mail_call(s, "Rechnung " + invoice_number)
    assert mail.args[-1] == "erika.muster@example.org", mail.args
    with open(mail.files[name], "rb") as f:
        assert f.read() == data, "the attachment is not the stored PDF"
    quit_program(program)


def _one_order_listed(s):
    program, window = start_and_log_in(s)
    insert_order(s)
    page, orders = open_list(program, window, "Auftrag", "Aufträge")
    rows_when(orders, lambda rows: len(rows) == 1, "the order in the list")
    return program, page, orders


def scenario_selection_count_after_a_filter_empties_the_list(s):
    program, page, orders = _one_order_listed(s)
    find(page, "label", "Selektiert: 1")
    customer = find(page, "text", "Kunde")
    set_text(customer, "niemand")
    key("Enter", customer)
    rows_when(orders, lambda rows: rows == [], "the list emptied by the filter")
    find(page, "label", "Selektiert: 0")
    quit_program(program)


def scenario_footer_summary_changed_through_its_menu(s):
    program, page, orders = _one_order_listed(s)
    footer = find(page, None, "Fußzeile")
    wait_until("the footer's sums", lambda: re.search(r"Netto: [\d.,]+ €", footer.description or ""))
    number = s.sql("SELECT nummer FROM auftrag")[0][0]
    assert "Nummer" not in footer.description, footer.description

    # The footer's cell under the "Nummer" column.
    x, _, width, _ = extents(orders.queryTable().getColumnHeader(column(orders, "Nummer")))
    _, y, _, height = extents(footer)
    program.ui.menu_at(lambda: pyatspi.Registry.generateMouseEvent(
        x + width // 2, y + height // 2, "b3c"), "Maximum")
    wait_until("the footer to show the highest number",
               lambda: "Nummer: " + number in (footer.description or "").split("; "))
    quit_program(program)


def scenario_column_hidden_through_the_header_menu(s):
    program, page, orders = _one_order_listed(s)
    headers, _ = table(orders)
    assert "Projekt" in headers, headers
    x, y, width, height = extents(orders.queryTable().getColumnHeader(column(orders, "Nummer")))
    program.ui.menu_at(lambda: pyatspi.Registry.generateMouseEvent(
        x + width // 2, y + height // 2, "b3c"), "Spalten auswählen", "Projekt")
    wait_until("the column to go", lambda: "Projekt" not in table(orders)[0])
    quit_program(program)


def scenario_grouped_by_a_column_through_the_header_menu(s):
    program, page, orders = _one_order_listed(s)
    find(page, "label", "1 von 1")  # the navigator's info, on the one order
    x, y, width, height = extents(orders.queryTable().getColumnHeader(column(orders, "Kunde")))
    program.ui.menu_at(lambda: pyatspi.Registry.generateMouseEvent(
        x + width // 2, y + height // 2, "b3c"), "Nach dieser Spalte gruppieren")
    # One collapsed group row that names the column, the value and its count.
    _, rows = rows_when(orders, lambda rows: len(rows) == 1 and rows[0][0].startswith("Kunde:"),
                        "the list grouped by its customer")
    assert rows[0][0] == "Kunde: Muster (1)" and not any(rows[0][1:]), rows
    # The order inside the collapsed group stays the navigator's record.
    find(page, "label", "1 von 1")
    quit_program(program)
