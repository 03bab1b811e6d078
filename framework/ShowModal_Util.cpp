/*
 * Keeps, for each detail type, one factory and loader pair and at most one live editor, in a
 * function-local static array indexed by the type's ordinal. ShowModal_Registrieren fills the
 * slot. ShowModal_Detail builds the editor on its first use, reuses it afterwards and loads it for
 * each key before running it. ShowModal_Freigeben detaches the editor and destroys it. Only the
 * four types accepted by hatEditor have slots in use; the picker is never cached.
 */
#include "framework/ShowModal_Util.h"

#include "framework/Auswahl.h"
#include "framework/Modal_Form_Basis.h"

#include <QPointer>
#include <array>

namespace {

struct CacheEintrag {
    ModalEditorFabrik fabrik;
    ModalEditorLaden laden;
    // Empties itself should anyone else delete the editor.
    QPointer<TForm_Modal_Basis> editor;
};

// One slot for each ordinal from 0 up to tdt_typ_last_element's, so indexing by any of the four
// accepted types stays in range.
constexpr std::size_t Anzahl = static_cast<std::size_t>(tDetailTyp::tdt_typ_last_element) + 1;

std::array<CacheEintrag, Anzahl> &cache() {
    static std::array<CacheEintrag, Anzahl> eintraege;
    return eintraege;
}

bool hatEditor(tDetailTyp typ) {
    return typ == tDetailTyp::tdt_kunden || typ == tDetailTyp::tdt_Artikel ||
           typ == tDetailTyp::tdt_Auftrag || typ == tDetailTyp::tdt_Rechnung;
}

} // namespace

bool ShowModal_Registrieren(tDetailTyp typ, ModalEditorFabrik fabrik, ModalEditorLaden laden) {
    if (!hatEditor(typ) || !fabrik || !laden)
        return false;
    CacheEintrag &e = cache()[Ordinal(typ)];
    e.fabrik = std::move(fabrik);
    e.laden = std::move(laden);
    return true;
}

TForm_Modal_Basis *ShowModal_Editor(tDetailTyp typ) {
    return hatEditor(typ) ? cache()[Ordinal(typ)].editor.data() : nullptr;
}

bool ShowModal_Detail(int schluessel, tDetailTyp typ, const QString &text) {
    if (!hatEditor(typ))
        return false;
    CacheEintrag &e = cache()[Ordinal(typ)];
    if (!e.fabrik)
        return false;
    // An empty pointer means either the first use or an editor deleted elsewhere; either way the
    // factory makes a new one.
    if (!e.editor)
        e.editor = e.fabrik();
    e.laden(*e.editor, schluessel, text);
    // True only when the dialog was accepted and its ModalResult is also mrOk.
    return e.editor->exec() == QDialog::Accepted && e.editor->ModalResult() == TModalResult::mrOk;
}

void ShowModal_Freigeben(tDetailTyp typ) {
    if (!hatEditor(typ))
        return;
    // The reference is emptied first, so nothing reaches a half-destroyed editor.
    TForm_Modal_Basis *editor = cache()[Ordinal(typ)].editor.data();
    cache()[Ordinal(typ)].editor = nullptr;
    if (!editor)
        return;
    editor->FormDestroy();
    delete editor;
}

int ShowModal_Auswahl(tDetailTyp typ) {
    if (typ != tDetailTyp::tdt_kunden && typ != tDetailTyp::tdt_Artikel)
        return 0;
    // The caller owns the picker for this one call; its layout is stored when it goes.
    TForm_Auswahl auswahl;
    auswahl.datenlesen(typ);
    return auswahl.exec() == QDialog::Accepted ? RReturnValues.lfdnr : 0;
}
