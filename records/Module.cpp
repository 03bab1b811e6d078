#include "records/Module.h"

#include "records/Auftrag.h"
#include "records/Auftrag_Modal.h"
#include "records/Rechnung.h"

namespace {

// The cached document editor of one instance; loading takes the key and the task text.
TModul belegEditor(tDetailTyp typ) {
    TModul modul;
    modul.DetailTyp = typ;
    modul.Editor = [typ] { return new TForm_Auftrag_Modal(typ); };
    modul.Laden = [](TForm_Modal_Basis &editor, int schluessel, const QString &text) {
        static_cast<TForm_Auftrag_Modal &>(editor).datenlesen(schluessel, text);
    };
    return modul;
}

// A document list with the editor of its documents.
TModul belegListe(tDetailTyp typ, const QString &button, const QString &name,
                  TForm_Haupt::Fabrik liste) {
    TModul modul = belegEditor(typ);
    modul.Button = button;
    modul.KomponentenName = name;
    modul.Liste = std::move(liste);
    return modul;
}

} // namespace

QList<TModul> Module() {
    return {belegListe(tDetailTyp::tdt_Auftrag, QStringLiteral("Button_Auftrag"),
                       QStringLiteral("Form_Auftrag"), [] { return new TForm_Auftrag; }),
            belegListe(tDetailTyp::tdt_Rechnung, QStringLiteral("Button_Rechnung"),
                       QStringLiteral("Form_Rechnung"), [] { return new TForm_Rechnung; })};
}

void Module_Registrieren() {
    for (const TModul &modul : Module()) {
        if (modul.Liste)
            TForm_Haupt::Modul_Setzen(modul.Button, modul.KomponentenName, modul.Liste);
        if (modul.Dialog)
            TForm_Haupt::Dialog_Setzen(modul.Button, modul.Dialog);
        if (modul.Editor)
            ShowModal_Registrieren(modul.DetailTyp, modul.Editor, modul.Laden);
    }
}
