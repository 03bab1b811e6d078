#include "records/Module.h"

#include "records/Einstellung_Modal.h"
#include "records/Zahlungsbedinung.h"

namespace {

// A dialog of the main window: created for one modal run and freed after it.
template <class Form> void Dialog_Zeigen() {
    Form dialog;
    dialog.exec();
}

} // namespace

QList<TModul> Module() {
    return {
        {.Button = QStringLiteral("Button_Einstellungen"),
         .Dialog = Dialog_Zeigen<TForm_Einstellungen>},
        {.Button = QStringLiteral("Button_Zahlbed"),
         .Dialog = Dialog_Zeigen<TForm_Zahlunsbedingung>},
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
