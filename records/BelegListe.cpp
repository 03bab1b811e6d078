/*
 * Builds what the quote/order list and the invoice list share. It holds one table of column
 * definitions keyed by field, built once and handed out with only the visibility set per call. It
 * sets the filter captions and the quick-filter fragments appended to the list query, and runs a
 * procedure call whose answer is either "ok" or shown as a warning. TForm_Beleg_Liste takes one
 * TBelegListenArt: the constructor sets view options, columns and filter captions, Liste_Fertig
 * wires the grid and the bar, and Liste_Lesen builds the query and pre-filters before starting the
 * first-start timer.
 */
#include "records/BelegListe.h"

#include "core/Data_Lookup.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "platform/GridView.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QTimer>

namespace {

// The text before ";" formats positive values and the text after it negative ones; the discount
// rate shows two decimals.
const QString Prozent_Format = QStringLiteral(",0.00 %;-,0.00 %");
// The VAT rate shows one decimal, otherwise the same as Prozent_Format.
const QString Prozent1_Format = QStringLiteral(",0.0 %;-,0.0 %");

// Every column made here is numeric, 120 wide and named View_Basis_<feld>. `alternativ` becomes
// both the header hint and the alternate caption, and `summe` turns on footer and group sums, both
// in Euro_Format.
GridColumn geld(const QString &feld, const QString &caption, const QString &alternativ,
                Qt::Alignment ausrichtung, const QString &format, bool summe) {
    return {.name = QStringLiteral("View_Basis_") + feld,
            .fieldName = feld,
            .caption = caption,
            .art = GridSpaltenArt::Zahl,
            .displayFormat = format,
            .alignment = ausrichtung | Qt::AlignVCenter,
            .width = 120,
            .headerHint = alternativ,
            .footerSumme = summe ? GridSumme::Summe : GridSumme::Keine,
            .groupSumme = summe ? GridSumme::Summe : GridSumme::Keine,
            .summenFormat = summe ? Euro_Format : QString(),
            .alternateCaption = alternativ};
}

// Called only once, by the static in Beleg_Spalte, so every later lookup copies from the same
// table.
QHash<QString, TListenSpalte> spalten() {
    const Qt::Alignment rechts = Qt::AlignRight, mitte = Qt::AlignHCenter;
    QHash<QString, TListenSpalte> s;
    s.insert(QStringLiteral("JM"), {{.name = QStringLiteral("View_Basis_AJM"),
                                     .fieldName = QStringLiteral("JM"),
                                     .caption = QStringLiteral("J-M"),
                                     .alignment = Qt::AlignCenter,
                                     .width = 50,
                                     .headerHint = QStringLiteral("Jahr-Monat"),
                                     .alternateCaption = QStringLiteral("Jahr-Monat (J-M)")}});
    // The project and customer columns filter by containment and carry their own picture.
    s.insert(QStringLiteral("Bauvorhaben"), {{.name = QStringLiteral("View_Basis_Bauvorhaben"),
                                              .fieldName = QStringLiteral("Bauvorhaben"),
                                              .caption = QStringLiteral("Projekt"),
                                              .width = 250,
                                              .filterOperator = GridFilterOperator::Enthaelt},
                                             Bilder::Projekt});
    s.insert(QStringLiteral("Kundenname"), {{.name = QStringLiteral("View_Basis_Kundenname"),
                                             .fieldName = QStringLiteral("Kundenname"),
                                             .caption = QStringLiteral("Kunde"),
                                             .width = 250,
                                             .filterOperator = GridFilterOperator::Enthaelt},
                                            Bilder::Kunden});
    s.insert(QStringLiteral("Summe"),
             {geld("Summe", {}, {}, rechts, Euro_Format, true), Bilder::Summe});
    // The two rates are centered, use the percent formats and are never summed; the amounts beside
    // them are summed.
    s.insert(QStringLiteral("Rabatt_Satz"),
             {geld("Rabatt_Satz", "Rabatt", "Rabatt Satz", mitte, Prozent_Format, false),
              Bilder::Prozent});
    s.insert(QStringLiteral("Rabatt_Wert"),
             {geld("Rabatt_Wert", "Rabatt", "Rabatt Wert", rechts, Euro_Format, true),
              Bilder::Rechnung});
    s.insert(QStringLiteral("Netto"),
             {geld("Netto", {}, {}, rechts, Euro_Format, true), Bilder::Summe});
    s.insert(
        QStringLiteral("MwSt_Satz"),
        {geld("MwSt_Satz", "MwSt", "MwSt Satz", mitte, Prozent1_Format, false), Bilder::Prozent});
    s.insert(QStringLiteral("MWST_Wert"),
             {geld("MWST_Wert", "MwSt", "MWST Wert", rechts, Euro_Format, true), Bilder::Rechnung});
    s.insert(QStringLiteral("Brutto"),
             {geld("Brutto", {}, {}, rechts, Euro_Format, true), Bilder::Summe});
    // The alternate caption of the two rates is also their header hint; MwSt's is not.
    s[QStringLiteral("MwSt_Satz")].spalte.headerHint.clear();
    // After these clears, only the Rabatt columns keep the hint that geld copied from the
    // alternate caption.
    s[QStringLiteral("MWST_Wert")].spalte.headerHint.clear();
    s.insert(QStringLiteral("created_at"), {{.name = QStringLiteral("View_Basis_created_at"),
                                             .fieldName = QStringLiteral("created_at"),
                                             .caption = QStringLiteral("Erstellt am"),
                                             .art = GridSpaltenArt::Datum,
                                             .alignment = Qt::AlignCenter,
                                             .width = 80}});
    // Has no caption or width here; Liste_Lesen also sorts by it when numbers are equal or
    // missing.
    s.insert(QStringLiteral("lfdnr"), {{.name = QStringLiteral("View_Basis_lfdnr"),
                                        .fieldName = QStringLiteral("lfdnr"),
                                        .art = GridSpaltenArt::Zahl,
                                        .alignment = Qt::AlignCenter}});
    return s;
}

} // namespace

// For a field not in the table, value() returns a default-constructed column, so an unknown name
// yields an empty column rather than an error.
TListenSpalte Beleg_Spalte(const QString &feld, bool sichtbar) {
    static const QHash<QString, TListenSpalte> tabelle = spalten();
    TListenSpalte s = tabelle.value(feld);
    s.spalte.visible = sichtbar;
    return s;
}

// Unlike the table's amounts, this column has no sums and no alternate caption, and `breite`
// replaces geld's width of 120.
TListenSpalte Beleg_Betrag(const QString &feld, const QString &caption, int breite, int bild) {
    TListenSpalte s{geld(feld, caption, {}, Qt::AlignRight, Euro_Format, false), bild};
    s.spalte.width = breite;
    return s;
}

void Beleg_Filter_Beschriften(TForm_Basis_MDI_Grid &liste) {
    liste.Filter_Beschriften(liste.li_VorFilter_1, {}, -1);
    liste.Filter_Beschriften(liste.li_FilterText_1_Basis, QStringLiteral("Nummer"),
                             Bilder::Auftrag);
    liste.Filter_Beschriften(liste.li_Filtertext_2, QStringLiteral("Projekt"), Bilder::Projekt,
                             QStringLiteral("Bauvorhaben"), true);
    liste.Filter_Beschriften(liste.li_FilterText_3, QStringLiteral("Kunde"), Bilder::Kunden, {},
                             true);
}

// Each text filter appends "and <alias>.<column> ~likeV~ " to the query. With alias "a" the number
// filter becomes "and a.Nummer::text ~likeV~ ", with the number cast to text so it can be matched
// as a pattern.
void Beleg_Schnellfilter_Setzen(TForm_Basis_MDI_Grid &liste, const QString &alias) {
    liste.SetzteSchnellFilter(liste.VorFilter_1, {}, {}, u'T', 0);
    const QString und = QStringLiteral("and ") + alias + u'.';
    liste.SetzteSchnellFilter(liste.FilterText_1, und + QStringLiteral("Nummer::text ~likeV~ "), {},
                              u'T', 0);
    liste.SetzteSchnellFilter(liste.FilterText_2, und + QStringLiteral("Bauvorhaben ~likeV~ "), {},
                              u'T', 0);
    liste.SetzteSchnellFilter(liste.FilterText_3, und + QStringLiteral("Kundenname ~likeV~ "), {},
                              u'T', 0);
}

bool Beleg_SP_Ok(const QString &prozedur, const QString &task, const QString &namen,
                 const QVariantList &werte) {
    // An empty optional means the call itself failed.
    const std::optional<QVariant> antwort = F_SP_Return(
        prozedur, task, namen, werte, QStringLiteral("SP-Fehler"), QStringLiteral("ReturnStr"));
    if (!antwort)
        return false;
    const QString text = antwort->toString();
    // The comparison is exact, so an answer such as "OK" or "ok " is shown as a warning and counts
    // as a refusal.
    if (text == QStringLiteral("ok"))
        return true;
    Meldung_Warnung(text);
    return false;
}

TForm_Beleg_Liste::TForm_Beleg_Liste(const TBelegListenArt &art,
                                     const QList<TListenSpalte> &spalten, QWidget *parent)
    : TForm_Basis_MDI_Grid(art.Name, parent), m_art(art) {
    setWindowTitle(art.Titel);
    // A single selection with a search field and a footer for the summed amount columns; there is
    // no filter row and there are no navigator buttons.
    Ansicht_Setzen({.Einzelauswahl = true,
                    .Suchfeld = true,
                    .Filterzeile = false,
                    .Fusszeile = true,
                    .Navigatorknoepfe = false});
    Spalten_Setzen(spalten);
    Beleg_Filter_Beschriften(*this);
}

void TForm_Beleg_Liste::Liste_Fertig() {
    // Double-click and cell drawing go through virtual methods, so a descendant's overrides are
    // the ones that run.
    connect(View_Basis_, &GridView::cellDoubleClicked, this, [this] { View_Basis_CellDblClick(); });
    View_Basis_->setCustomDraw([this](const GridZelle &zelle, GridCanvas &canvas) {
        View_Basis_CustomDrawCell(zelle, canvas);
    });
    // These two FormRecord fields are set before FormCreate is called.
    FormRecord.IconIndex = m_art.Bild;
    FormRecord.DetailTyp = m_art.DetailTyp;
    FormCreate();
    BarButton_Delete->setToolTip(QStringLiteral("Löschen"));
    Knopf_Zeigen(BarButton_Neu, [this] {
        // The list is read again only when a document was actually stored.
        if (Beleg_Neu())
            Liste_Neu_Lesen();
    });
    Knopf_Zeigen(BarButton_Delete, [this] { Beleg_Loeschen(); });
}

void TForm_Beleg_Liste::Liste_Lesen(const QList<QPair<QString, QString>> &vorFilter) {
    const QString &a = m_art.Alias;
    // "where 1 = 1" lets every pre-filter and quick filter begin with "and". With alias "a" and
    // view v_Rechnung this gives "select a.*\r\nfrom v_Rechnung a\r\nwhere 1 = 1".
    FormRecord.SQL_BasisGrid =
        QStringLiteral("select %1.*\r\nfrom %2 %1\r\nwhere 1 = 1").arg(a, m_art.Sicht);
    // Drafts have no number yet: they follow every numbered document.
    FormRecord.SQL_OrderBy =
        QStringLiteral("order by %1.Nummer desc nulls last, %1.lfdnr desc").arg(a);
    // Clearing first keeps a second call from adding the pre-filters twice.
    SetzteVorFilter_Clear(VorFilter_1);
    for (const auto &[name, sql] : vorFilter)
        SetzteVorFilter(VorFilter_1, name, sql);
    // "Alle" comes after the caller's filters, and its blank fragment adds nothing to the where
    // clause.
    SetzteVorFilter(VorFilter_1, QStringLiteral("Alle"), QStringLiteral(" "));
    Beleg_Schnellfilter_Setzen(*this, a);
    // Started last, so the first read finds the query, the order and the filters already set.
    Timer_FirstStart->start();
}

void TForm_Beleg_Liste::Liste_Neu_Lesen() {
    MyRefreshForm(false);
}

void TForm_Beleg_Liste::View_Basis_CellDblClick() {
    const int key = Q_Form_Schluessel();
    // Only a positive key opens the editor; otherwise the double-click does nothing.
    if (key > 0)
        Detail_Bearbeiten(key, m_art.DetailTyp);
}

void TForm_Beleg_Liste::Beleg_Loeschen() {
    const int key = Q_Form_Schluessel();
    // The conditions run in order: a positive key, then the user's confirmation, then the
    // procedure. For Beleg "Rechnung" the question reads "Rechnung - <Nummer>" and the call is
    // sp_Rechnung with task delete_Rechnung. The list is read again only after an "ok".
    if (key > 0 &&
        Frage_Loeschen(m_art.Beleg + QStringLiteral(" - ") +
                       Q_Form_Text(QStringLiteral("Nummer"))) &&
        Beleg_SP_Ok(QStringLiteral("sp_") + m_art.Beleg, QStringLiteral("delete_") + m_art.Beleg,
                    m_art.Schluessel, {key}))
        Liste_Neu_Lesen();
}
