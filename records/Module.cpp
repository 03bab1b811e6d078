#include "records/Module.h"

QList<TModul> Module() {
    return {};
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
