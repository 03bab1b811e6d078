#pragma once
// Opening modal dialogs for the list windows and document routines: one
// cached editor per detail type for the whole run, and the picker.

#include "core/Global.h"

#include <QString>
#include <functional>

class TForm_Modal_Basis;

// How the editor of a detail type is made and loaded (its datenlesen with the key and,
// for documents, the task text). Each editor registers itself at program start; only
// customers, articles, quotes/orders and invoices have cached editors, so other types
// are refused (false).
using ModalEditorFabrik = std::function<TForm_Modal_Basis *()>;
using ModalEditorLaden =
    std::function<void(TForm_Modal_Basis &editor, int schluessel, const QString &text)>;
bool ShowModal_Registrieren(tDetailTyp typ, ModalEditorFabrik fabrik, ModalEditorLaden laden);

// Opens the cached editor of the type for the key; true when it closed with OK.
// A type without an editor shows nothing and answers false.
bool ShowModal_Detail(int schluessel, tDetailTyp typ, const QString &text);
// Frees the cached editor of the type (its layout is stored); nothing when there is none.
void ShowModal_Freigeben(tDetailTyp typ);
// The cached editor of the type, or none.
TForm_Modal_Basis *ShowModal_Editor(tDetailTyp typ);

// Shows a new picker for customers or articles; the chosen lfdnr, or 0.
int ShowModal_Auswahl(tDetailTyp typ);
