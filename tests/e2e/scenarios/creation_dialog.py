"""The creation dialog: an order confirmation made from the document editor is
stored as a PDF and handed to the mail client with its subject and attachment;
the VAT rate and the closing text of the settings reach the next invoice's PDF."""

import os
import re

from merovin_e2e.a11y import find, press, type_text, wait_until
from merovin_e2e.documents import (create, insert_customer_and_articles, mail_call, open_list,
                                   open_order, pdf_info, pdf_text, pick, retype, shown,
                                   stored_document)
from merovin_e2e.steps import quit_program, start_and_log_in


def scenario_order_confirmation_is_stored_and_mailed(s):
    program, window = start_and_log_in(s)
    order, number, editor = open_order(program, window, s)
    press(find(editor, "push button", "Beleg Erstellen/Entwurf"))
    dialog = program.ui.wait_window("Beleg Erstellung: Auftrag", "dialog")
    assert shown(dialog, "Nummer") == number
    assert shown(dialog, "Kunde") == "Muster"
    assert shown(dialog, "Netto") == "553,30 €"
    assert shown(dialog, "Brutto") == "658,43 €"
    assert shown(dialog, "Mail vom Kunden") == "erika.muster@example.org"
    create(program, "Auftrag")

    name, data = stored_document(s, "A", order)
    assert name == "AB_%s.pdf" % number
    assert data.startswith(b"%PDF-")
    path = os.path.join(s.dir, name)
    with open(path, "wb") as f:
        f.write(data)
    assert int(pdf_info(path)["Pages"]) >= 1
    content = pdf_text(path)
    assert number in content and "Fliesen verlegen" in content and "658,43" in content, content
    assert s.sql("SELECT ab_erstellt = current_date FROM auftrag WHERE lfdnr = %d" % order) == \
        [["t"]]

    mail = mail_call(s, "Auftragsbestätigung AB-" + number)
    assert mail.args[-1] == "erika.muster@example.org", mail.args
    attached = mail.args[mail.args.index("--attach") + 1]
    assert os.path.basename(attached) == name, mail.args
    with open(mail.files[name], "rb") as f:
        assert f.read() == data, "the attachment is not the stored PDF"

    # The editor stays open with the refreshed order.
    assert program.ui.wait_window("Auftrag: " + number, "dialog")
    press(find(editor, "push button", "Abbrechen"))
    program.ui.wait_window_gone("Auftrag: " + number)
    quit_program(program)


def scenario_settings_reach_the_next_invoice(s):
    program, window = start_and_log_in(s)
    insert_customer_and_articles(s)
    program.ui.menu(window, "Admin", "Einstellungen (Allgemein)")
    settings = program.ui.wait_window("Einstellung", "dialog")
    press(find(settings, "page tab", "Parameter"))
    retype(find(settings, "text", "MwSt. Satz"), "7")
    press(find(settings, "page tab", "Druck"))
    closing = "Zahlbar innerhalb von 10 Tagen ohne Abzug."
    type_text(find(settings, "text", "Nachtext für Rechnung"), closing)
    press(find(settings, "push button", "Speichern"))
    program.ui.wait_window_gone("Einstellung")
    assert s.sql("SELECT mwstsatz, nachtext_re FROM mrv_parameter") == [["7.0", closing]]

    _, invoices = open_list(program, window, "Rechnung", "Rechnung")
    press(find(find(window, "frame", "Rechnung"), "push button", "Neu"))
    pick(program, "Kundenauswahl", "Name", "Muster")
    editor = program.ui.wait_window("Rechnung: ", "dialog")
    press(find(editor, "push button", "Position hinzufügen"))
    pick(program, "Artikelauswahl", "Bezeichnung", "Fliesen verlegen")
    wait_until("the position's totals", lambda: shown(editor, "Brutto") == "45,48 €")
    assert shown(editor, "MwSt. (%)") == "7,0 %"
    assert shown(editor, "MwSt. (€)") == "2,98 €"
    press(find(editor, "push button", "Beleg Erstellen/Entwurf"))
    create(program, "Rechnung")
    program.ui.wait_window_gone(re.compile("Rechnung: .*"))

    key, number = s.sql("SELECT lfdnr, nummer FROM auftrag WHERE art = 'R'")[0]
    name, data = stored_document(s, "R", int(key))
    path = os.path.join(s.dir, name)
    with open(path, "wb") as f:
        f.write(data)
    content = " ".join(pdf_text(path).split())
    assert number in content and closing in content, content
    assert "7,0" in content and "2,98" in content and "45,48" in content, content
    quit_program(program)


def scenario_typed_closing_text_is_kept_until_dropped(s):
    program, window = start_and_log_in(s)
    order, number, editor = open_order(program, window, s)
    press(find(editor, "push button", "Beleg Erstellen/Entwurf"))
    dialog = program.ui.wait_window("Beleg Erstellung: Auftrag", "dialog")
    assert find(dialog, "push button", "Schließen")
    type_text(find(dialog, "text", "Nachtext individuell, wird vor Hauptnachtext eingefügt"),
              "Bitte bis Freitag.")
    press(find(dialog, "push button", "Abbrechen"))
    program.ui.answer("Nein", "Schließen ohne Speichern?")
    assert shown(dialog, "Nachtext individuell, wird vor Hauptnachtext eingefügt") == \
        "Bitte bis Freitag."
    press(find(dialog, "push button", "Abbrechen"))
    program.ui.answer("Ja", "Schließen ohne Speichern?")
    program.ui.wait_window_gone("Beleg Erstellung: Auftrag")
    assert s.sql("SELECT coalesce(nachtext, '') FROM auftrag WHERE lfdnr = %d" % order) == [[""]]
    press(find(editor, "push button", "Abbrechen"))
    program.ui.wait_window_gone("Auftrag: " + number)
    quit_program(program)
