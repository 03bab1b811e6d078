/*
 * The user list: a column set over v_Benutzer, ordered by name with nameless users first, and one
 * user editor made at the first opening and reused for every later one. Detail_Oeffnen loads the
 * chosen key into that editor and gives TForm_Stammliste a callback that shows it modally and
 * answers whether it closed with OK. The destructor shuts the editor down itself while it still
 * exists.
 */
#include "records/Benutzer.h"

#include "core/Data_Lookup.h"
#include "records/Benutzer_Modal.h"

namespace {

// Name and first name filter by "contains"; the active flag shows as a centred check column "A",
// and LFDNR is carried as a hidden number column.
TStammlisteArt art() {
    const auto text = [](const QString &feld, int breite) {
        return GridColumn{.name = QStringLiteral("View_Basis_") + feld,
                          .fieldName = feld,
                          .width = breite,
                          .filterOperator = GridFilterOperator::Enthaelt};
    };
    return {
        .KomponentenName = QStringLiteral("Form_Benutzer"),
        .Titel = QStringLiteral("Benutzer"),
        .IconIndex = Bilder::Benutzer,
        .DetailTyp = tDetailTyp::tdt_Benutzer,
        .Spalten = {text(QStringLiteral("Name"), 200),
                    text(QStringLiteral("Vorname"), 100),
                    {.name = QStringLiteral("View_Basis_aktiv"),
                     .fieldName = QStringLiteral("aktiv"),
                     .caption = QStringLiteral("A"),
                     .art = GridSpaltenArt::Bool,
                     .alignment = Qt::AlignCenter,
                     .headerAlignment = Qt::AlignCenter,
                     .width = 66},
                    {.name = QStringLiteral("View_Basis_LFDNR"),
                     .fieldName = QStringLiteral("LFDNR"),
                     .art = GridSpaltenArt::Zahl,
                     .visible = false}},
        .SQL_BasisGrid = QStringLiteral("select b.*\r\nfrom v_Benutzer b"),
        .SQL_OrderBy = QStringLiteral("order by b.Name nulls first"),
    };
}

} // namespace

TForm_Benutzer::TForm_Benutzer(QWidget *parent) : TForm_Stammliste(art(), parent) {}

// m_editor is a QPointer, so an editor already destroyed elsewhere reads as null here and is
// neither shut down nor deleted again.
TForm_Benutzer::~TForm_Benutzer() {
    if (m_editor) {
        m_editor->FormDestroy();
        delete m_editor;
    }
}

TForm_Benutzer_Modal *TForm_Benutzer::Editor() const {
    return m_editor;
}

void TForm_Benutzer::Detail_Oeffnen(int schluessel) {
    // Made once with the list as its parent and kept, so each later opening reuses the same
    // dialog.
    if (!m_editor)
        m_editor = new TForm_Benutzer_Modal(this);
    // The callback counts an edit as done only when the dialog was accepted and its ModalResult is
    // mrOk.
    Detail_Bearbeiten([this, schluessel] {
        m_editor->datenlesen(schluessel);
        return m_editor->exec() == QDialog::Accepted &&
               m_editor->ModalResult() == TModalResult::mrOk;
    });
}
