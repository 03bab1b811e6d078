#pragma once
// The modules of the system, one row each: the main window's button, the list
// window it opens (or the dialog it shows) and the cached editor of the module's
// detail type. The program body registers them once before the main window exists.

#include "core/Global.h"
#include "core/Haupt.h"
#include "framework/ShowModal_Util.h"

#include <QList>
#include <QString>
#include <functional>

struct TModul {
    QString Button;               // the main window's button
    QString KomponentenName;      // the list window's name (one instance per name)
    TForm_Haupt::Fabrik Liste;    // the list window, or none
    std::function<void()> Dialog; // the modal dialog of the button, or none
    tDetailTyp DetailTyp = tDetailTyp::tdt_Ohne;
    ModalEditorFabrik Editor; // the cached editor of the detail type, or none
    ModalEditorLaden Laden;
};

// Every module of the system.
QList<TModul> Module();
// Feeds the main window's buttons and the editor cache from Module().
void Module_Registrieren();
