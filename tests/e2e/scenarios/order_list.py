"""The quote and order list: the final invoice of an order made from the
list's context menu, finalised in the invoice editor's creation dialog, stored
as PDF/A-3 and handed to the mail client."""

import os
import re

from merovin_e2e.a11y import cell, find, press
from merovin_e2e.documents import (create, insert_order, mail_call, open_list, pdf_info, pdf_text,
                                   row_of, shown, stored_document)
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
