"""The article list and editor: a new article with a unit and a German price is
saved, listed with the price as the list formats it, and stored exactly."""

from merovin_e2e.a11y import click, find, press, set_text
from merovin_e2e.pointer import assert_buttons_stay
from merovin_e2e.records import labelled, new_record, rows_when
from merovin_e2e.steps import quit_program


def scenario_new_article_is_saved_and_listed(s):
    program, _, grid, editor = new_record(s, ("Artikel",), "Artikel: NEU")
    set_text(find(editor, "text", "Bezeichnung"), "Fliese 30×30")
    set_text(find(editor, "text", "Art.-Nr."), "FL-3030")
    set_text(find(labelled(editor, "Einheit"), "text"), "m²")
    set_text(find(editor, "text", "PreisVK"), "12,50")
    press(find(editor, "push button", "Speichern"))
    program.ui.wait_window_gone("Artikel: NEU")

    stored = s.sql("SELECT bezeichnung, artnr, einheit, preisvk, aktiv FROM artikel")
    assert stored == [["Fliese 30×30", "FL-3030", "m²", "12.5000", "1"]], stored
    shown = ["Fliese 30×30", "FL-3030", "m²", "12,50 €"]
    headers, rows = rows_when(grid, lambda rows: rows == [shown], "the new article in the list")
    assert headers == ["Bezeichnung", "ArtNr", "Einheit", "Preis-VK"], headers
    quit_program(program)


def scenario_pointer_moves_no_button_and_first_click_saves(s):
    program, _, _, editor = new_record(s, ("Artikel",), "Artikel: NEU")
    assert_buttons_stay(editor)
    set_text(find(editor, "text", "Art.-Nr."), "RO-15")
    click(find(editor, "push button", "Speichern"))  # the pointer comes from elsewhere
    program.ui.wait_window_gone("Artikel: NEU")
    assert s.sql("SELECT artnr FROM artikel") == [["RO-15"]]
    quit_program(program)
