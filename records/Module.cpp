#include "records/Module.h"

#include "records/Einstellung_Modal.h"
#include "records/Zahlungsbedinung.h"

namespace {

// A dialog of the main window: created for one modal run and freed after it.
template <class Form> TModul Dialog_Modul(const QString &button) {
    TModul modul;
    modul.Button = button;
    modul.Dialog = [] {
        Form dialog;
        dialog.exec();
    };
    return modul;
}

} // namespace

QList<TModul> Module() {
    return {
        Dialog_Modul<TForm_Einstellungen>(QStringLiteral("Button_Einstellungen")),
        Dialog_Modul<TForm_Zahlunsbedingung>(QStringLiteral("Button_Zahlbed")),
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
