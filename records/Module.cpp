/*
 * Builds the fixed table of the system's modules and hands each row to the main window and to the
 * editor cache. The liste helper makes a row that opens a list window. satzListe and belegListe
 * build on it and add a detail type, an editor factory and a loader. dialogModul makes a row whose
 * button runs a modal dialog instead. Module_Registrieren walks Module() and registers each part a
 * row has set, so one row can reach up to three registries. Each loader casts the cached editor
 * back to a type, so it only works on editors built by its own row's factory.
 */
#include "records/Module.h"

#include "records/Artikel.h"
#include "records/Artikel_Modal.h"
#include "records/Auftrag.h"
#include "records/Auftrag_Modal.h"
#include "records/Benutzer.h"
#include "records/Einstellung_Modal.h"
#include "records/Kunden.h"
#include "records/Kunden_Modal.h"
#include "records/Rechnung.h"
#include "records/Zahlungsbedinung.h"

namespace {

// A list window of the main window's button.
TModul liste(const QString &button, const QString &name, TForm_Haupt::Fabrik fabrik) {
    TModul modul;
    modul.Button = button;
    modul.KomponentenName = name;
    modul.Liste = std::move(fabrik);
    return modul;
}

// A master-data list with the cached editor of its records, which loads by key alone.
template <class Editor>
TModul satzListe(tDetailTyp typ, const QString &button, const QString &name,
                 TForm_Haupt::Fabrik fabrik) {
    TModul modul = liste(button, name, std::move(fabrik));
    modul.DetailTyp = typ;
    // The factory builds a fresh Editor of the template type, which the loader below then treats
    // as a TForm_Modal_Satz.
    modul.Editor = [] { return new Editor; };
    modul.Laden = [](TForm_Modal_Basis &editor, int schluessel, const QString &) {
        // The cast is unchecked and is valid only for editors made by this row's factory. The task
        // text is ignored here, because records load by key alone.
        static_cast<TForm_Modal_Satz &>(editor).datenlesen(schluessel);
    };
    return modul;
}

// A document list with the cached editor of its documents; loading takes the key and the task text.
TModul belegListe(tDetailTyp typ, const QString &button, const QString &name,
                  TForm_Haupt::Fabrik fabrik) {
    TModul modul = liste(button, name, std::move(fabrik));
    modul.DetailTyp = typ;
    // typ is captured by value, so tdt_Auftrag and tdt_Rechnung both build a TForm_Auftrag_Modal,
    // but each is built with its own type.
    modul.Editor = [typ] { return new TForm_Auftrag_Modal(typ); };
    modul.Laden = [](TForm_Modal_Basis &editor, int schluessel, const QString &text) {
        static_cast<TForm_Auftrag_Modal &>(editor).datenlesen(schluessel, text);
    };
    return modul;
}

// A dialog of the main window: created for one modal run and freed after it.
template <class Form> TModul dialogModul(const QString &button) {
    TModul modul;
    modul.Button = button;
    modul.Dialog = [] {
        // The dialog lives on the stack: it is destroyed when the lambda returns, right after
        // exec() ends.
        Form dialog;
        dialog.exec();
    };
    return modul;
}

} // namespace

QList<TModul> Module() {
    return {
        satzListe<TForm_Kunden_Modal>(tDetailTyp::tdt_kunden, QStringLiteral("Button_Kunden"),
                                      QStringLiteral("Form_Kunden"),
                                      [] { return new TForm_Kunden; }),
        satzListe<TForm_Artikel_Modal>(tDetailTyp::tdt_Artikel, QStringLiteral("Button_Artikel"),
                                       QStringLiteral("Form_Artikel"),
                                       [] { return new TForm_Artikel; }),
        // The user list keeps its own editor.
        liste(QStringLiteral("Button_Benutzer"), QStringLiteral("Form_Benutzer"),
              [] { return new TForm_Benutzer; }),
        belegListe(tDetailTyp::tdt_Auftrag, QStringLiteral("Button_Auftrag"),
                   QStringLiteral("Form_Auftrag"), [] { return new TForm_Auftrag; }),
        belegListe(tDetailTyp::tdt_Rechnung, QStringLiteral("Button_Rechnung"),
                   QStringLiteral("Form_Rechnung"), [] { return new TForm_Rechnung; }),
        dialogModul<TForm_Einstellungen>(QStringLiteral("Button_Einstellungen")),
        dialogModul<TForm_Zahlunsbedingung>(QStringLiteral("Button_Zahlbed")),
    };
}

void Module_Registrieren() {
    for (const TModul &modul : Module()) {
        // The fields are checked one by one. The user list row sets only Liste, the dialog rows
        // set only Dialog, and only the satzListe and belegListe rows reach the editor cache.
        if (modul.Liste)
            TForm_Haupt::Modul_Setzen(modul.Button, modul.KomponentenName, modul.Liste);
        if (modul.Dialog)
            TForm_Haupt::Dialog_Setzen(modul.Button, modul.Dialog);
        if (modul.Editor)
            ShowModal_Registrieren(modul.DetailTyp, modul.Editor, modul.Laden);
    }
}
