"""The invoice list: a created invoice marked paid (the tick and its colour
shown, the flag stored), a correction of it made and created from the list with
every amount negated."""

from merovin_e2e.a11y import cell, checked, colour, wait_until
from merovin_e2e.documents import (create, insert_invoice, open_list, row_of, stored_document,
                                   totals, visible_rows)
from merovin_e2e.steps import quit_program, start_and_log_in

PALE_GREEN = (152, 251, 152)


def near(shown, wanted):
    # The style tints a cell's background a little on the selected row.
    return all(abs(a - b) <= 16 for a, b in zip(shown, wanted))


def scenario_paid_and_correction(s):
    program, window = start_and_log_in(s)
    invoice, number = insert_invoice(s)
    _, invoices = open_list(program, window, "Rechnung", "Rechnung")
    row = row_of(invoices, "Rechnung", number)
    paid = cell(invoices, row, "B")
    assert not checked(paid)
    program.ui.context_menu(cell(invoices, row, "Kunde"), "Rechnung auf bezahlt setzen")
    wait_until("the paid tick", lambda: checked(cell(invoices, row_of(invoices, "Rechnung", number),
                                                     "B")))
    row = row_of(invoices, "Rechnung", number)
    wait_until("the paid cell painted pale green (it is %s)" % (colour(cell(invoices, row, "B")),),
               lambda: near(colour(cell(invoices, row, "B")), PALE_GREEN))
    assert not near(colour(cell(invoices, row, "F")), PALE_GREEN), "not sent to accounting"
    assert s.sql("SELECT r_bezahlt FROM auftrag WHERE lfdnr = %d" % invoice) == [["1"]]

    program.ui.context_menu(cell(invoices, row, "Kunde"), "Rechnung Korrektur erstellen")
    program.ui.answer("Ja", "Rechnungskorrektur für Rechnung - %s erstellen?" % number)
    program.ui.wait_window("Beleg Erstellung: Rechnungskorrektur", "dialog")
    create(program, "Rechnung")

    correction, correction_number, status, kind, base = s.sql(
        "SELECT lfdnr, nummer, status, r_art, r_basis_lfdnr FROM auftrag "
        "WHERE art = 'R' AND lfdnr <> %d" % invoice)[0]
    correction = int(correction)
    assert (status, kind, base) == ("4", "K", str(invoice))
    assert s.sql("SELECT r_art FROM auftrag WHERE lfdnr = %d" % invoice) == [["F"]]
    assert totals(s, correction) == ["-" + t for t in totals(s, invoice)]
    assert stored_document(s, "R", correction)[0] == "RE_%s.pdf" % correction_number

    def shown_correction():
        rows = [r for r in visible_rows(invoices) if r["Rechnung"] == correction_number]
        return rows[0] if rows else None
    shown = wait_until("the correction in the list", shown_correction)
    assert (shown["Netto"], shown["MwSt"], shown["Brutto"]) == ("-553,30 €", "-105,13 €",
                                                                "-658,43 €"), shown
    assert shown["Art"] == "Korrektur", shown
    quit_program(program)
