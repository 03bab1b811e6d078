#include "records/Module.h"

#include "records/Artikel.h"
#include "records/Artikel_Modal.h"
#include "records/Benutzer.h"
#include "records/Kunden.h"
#include "records/Kunden_Modal.h"

namespace {

// The master-data editors load by key alone; the text is for documents.
void satzLaden(TForm_Modal_Basis &editor, int schluessel, const QString &) {
    static_cast<TForm_Modal_Satz &>(editor).datenlesen(schluessel);
}

} // namespace

QList<TModul> Module() {
    return {
        {.Button = QStringLiteral("Button_Kunden"),
         .KomponentenName = QStringLiteral("Form_Kunden"),
         .Liste = [] { return new TForm_Kunden; },
         .Dialog = {},
         .DetailTyp = tDetailTyp::tdt_kunden,
         .Editor = [] { return new TForm_Kunden_Modal; },
         .Laden = satzLaden},
        {.Button = QStringLiteral("Button_Artikel"),
         .KomponentenName = QStringLiteral("Form_Artikel"),
         .Liste = [] { return new TForm_Artikel; },
         .Dialog = {},
         .DetailTyp = tDetailTyp::tdt_Artikel,
         .Editor = [] { return new TForm_Artikel_Modal; },
         .Laden = satzLaden},
        {.Button = QStringLiteral("Button_Benutzer"),
         .KomponentenName = QStringLiteral("Form_Benutzer"),
         .Liste = [] { return new TForm_Benutzer; },
         .Dialog = {},
         .DetailTyp = tDetailTyp::tdt_Benutzer, // its list keeps its own editor
         .Editor = {},
         .Laden = {}},
    };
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
