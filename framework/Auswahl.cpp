/*
 * Builds the picker dialog: one grid with a read-only article view and a read-only customer view,
 * both over one row model. datenlesen picks the view and refills the model from the matching
 * table. A double-click, Enter or an OK close turns the chosen row into its lfdnr through
 * Schluessel and stores it in RReturnValues.lfdnr. Before an OK close, Geloescht_Pruefen checks
 * that the row still exists in the database; if it does not, it warns, reloads the list and keeps
 * the dialog open by throwing StillerAbbruch.
 */
#include "framework/Auswahl.h"

#include "core/Fehler.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "platform/Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Both views share quelle and only the active one shows. Entering a view reports its grid to
// Grid_Basis_Enter.
GridView *neueView(TForm_Auswahl *form, Grid *grid, const QString &name, GridRowsModel *quelle) {
    auto *view = grid->addView(new GridView);
    view->setObjectName(name);
    view->setTag(-2);
    view->setEditable(false);
    view->setFindPanelVisible(true);
    view->setFilterRowVisible(true);
    view->setSourceModel(quelle);
    QObject::connect(view, &GridView::entered, form,
                     [form, grid] { form->Grid_Basis_Enter(grid); });
    return view;
}

GridColumn textSpalte(const QString &view, const QString &feld, int breite, bool zentriert) {
    // Prefixing the view name gives the same field distinct column names in the two views; the
    // filter row matches by containment.
    GridColumn s{.name = view + feld,
                 .fieldName = feld,
                 .caption = feld,
                 .width = breite,
                 .filterOperator = GridFilterOperator::Enthaelt};
    if (zentriert)
        s.alignment = Qt::AlignCenter;
    return s;
}

GridColumn kundenSpalte(const QString &view, const QString &feld, int breite) {
    GridColumn s = textSpalte(view, feld, breite, true);
    s.headerAlignment = Qt::AlignCenter;
    return s;
}

// The key column stays hidden but is loaded, so Schluessel can read lfdnr from the model.
GridColumn schluesselSpalte(const QString &view, int breite) {
    return {.name = view + QStringLiteral("lfdnr"),
            .fieldName = QStringLiteral("lfdnr"),
            .caption = QStringLiteral("lfdnr"),
            .art = GridSpaltenArt::Zahl,
            .width = breite,
            .visible = false};
}

} // namespace

TForm_Auswahl::TForm_Auswahl(QWidget *parent) : TForm_Modal_Basis(parent) {
    setObjectName(QStringLiteral("Form_Auswahl"));
    setWindowTitle(QStringLiteral("Auswahl"));
    resize(900, 600);
    lg_Main_Basis->setFlat(true);
    DS_Auswahl = new GridRowsModel(this);
    Grid_1 = new Grid;
    Grid_1->setObjectName(QStringLiteral("Grid_1"));
    auto *item = new LayoutItem(QStringLiteral("li_grid_Artikel"), QString(), Grid_1);
    lg_Main_Basis->layout()->addWidget(item);

    const QString a = QStringLiteral("View_Artikel_");
    View_Artikel_ = neueView(this, Grid_1, a, DS_Auswahl);
    View_Artikel_->setCellAutoHeight(true);
    View_Artikel_->setGroupingEnabled(false);
    View_Artikel_->setColumnAutoWidth(true);
    View_Artikel_->addColumn(textSpalte(a, QStringLiteral("Bezeichnung"), 250, false));
    // Only the description takes what the fixed columns leave of the width.
    GridColumn artNr = textSpalte(a, QStringLiteral("ArtNr"), 150, true);
    artNr.headerAlignment = Qt::AlignCenter;
    artNr.autoWidthResizable = false;
    View_Artikel_->addColumn(artNr);
    GridColumn einheit = textSpalte(a, QStringLiteral("Einheit"), 100, true);
    einheit.autoWidthResizable = false;
    View_Artikel_->addColumn(einheit);
    View_Artikel_->addColumn({.name = a + QStringLiteral("PreisVK"),
                              .fieldName = QStringLiteral("PreisVK"),
                              .caption = QStringLiteral("PreisVK"),
                              .art = GridSpaltenArt::Zahl,
                              .displayFormat = QStringLiteral(",0.00 €;-,0.00 €"),
                              .alignment = Qt::AlignRight | Qt::AlignVCenter,
                              .autoWidthResizable = false});
    View_Artikel_->addColumn(schluesselSpalte(a, 100));

    const QString k = QStringLiteral("View_Kunden_");
    View_Kunden_ = neueView(this, Grid_1, k, DS_Auswahl);
    for (const auto &[feld, breite] :
         {std::pair{QStringLiteral("Name"), 200}, std::pair{QStringLiteral("Vorname"), 200},
          std::pair{QStringLiteral("Str"), 200}, std::pair{QStringLiteral("PLZ"), 80},
          std::pair{QStringLiteral("Ort"), 200}})
        View_Kunden_->addColumn(kundenSpalte(k, feld, breite));
    View_Kunden_->addColumn(schluesselSpalte(k, 45));

    for (GridView *view : {View_Artikel_, View_Kunden_})
        connect(view, &GridView::cellDoubleClicked, this,
                [this](int, int quellZeile) { View_DblClick(quellZeile); });

    FormCreate();
    FormRecord_Modal.CloseAction = TCloseAction::caFree;
}

void TForm_Auswahl::datenlesen(tDetailTyp aTyp) {
    MyDetailTyp = aTyp;
    // Resetting the key first means a pick from before a reload never survives it. Any other
    // detail type returns here and leaves the model untouched.
    RReturnValues.lfdnr = 0;
    QString sql;
    if (aTyp == tDetailTyp::tdt_kunden) {
        setWindowTitle(QStringLiteral("Kundenauswahl"));
        sql = QStringLiteral("select * from Kunden where aktiv = 1 order by Name");
        Grid_1->setActiveView(View_Kunden_);
    } else if (aTyp == tDetailTyp::tdt_Artikel) {
        setWindowTitle(QStringLiteral("Artikelauswahl"));
        sql = QStringLiteral("select * from Artikel where aktiv = 1");
        Grid_1->setActiveView(View_Artikel_);
    } else {
        return;
    }
    QSqlQuery abfrage = SQL_Abfrage(sql, {}, SQL_Art::Lesend);
    DS_Auswahl->fill(abfrage);
}

int TForm_Auswahl::Schluessel(int quellZeile) const {
    const int spalte = DS_Auswahl->fieldIndex(QStringLiteral("lfdnr"));
    if ((MyDetailTyp != tDetailTyp::tdt_kunden && MyDetailTyp != tDetailTyp::tdt_Artikel) ||
        spalte < 0 || quellZeile < 0 || quellZeile >= DS_Auswahl->rowCount())
        return 0;
    // Any other detail type, a missing lfdnr column or a row out of range (such as -1 with no
    // current record) gives 0, and a negative key is clamped to 0. So 0 always means nothing to
    // pick.
    return std::max(DS_Auswahl->value(quellZeile, spalte).toInt(), 0);
}

void TForm_Auswahl::View_DblClick(int quellZeile) {
    RReturnValues.lfdnr = Schluessel(quellZeile);
    // A row without a key leaves the dialog open.
    if (RReturnValues.lfdnr > 0)
        accept();
}

void TForm_Auswahl::keyPressEvent(QKeyEvent *event) {
    // The grid and the search fields leave Enter to the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const GridView *view = Grid_1->activeView())
            View_DblClick(view->currentRecord());
        // Enter is consumed even without an active view, so the base class never turns it into a
        // default-button press.
        return;
    }
    TForm_Modal_Basis::keyPressEvent(event);
}

void TForm_Auswahl::FormCloseQuery() {
    TForm_Modal_Basis::FormCloseQuery();
    if (ModalResult() != TModalResult::mrOk)
        return;
    // "Speichern" picks the highlighted row; without one to pick the picker stays open.
    const GridView *view = Grid_1->activeView();
    // A key set by a double-click is kept; otherwise the highlighted row supplies it.
    // StillerAbbruch then refuses the close when none is found.
    if (RReturnValues.lfdnr <= 0)
        RReturnValues.lfdnr = view ? Schluessel(view->currentRecord()) : 0;
    if (RReturnValues.lfdnr <= 0)
        throw StillerAbbruch();
    Geloescht_Pruefen();
}

void TForm_Auswahl::Geloescht_Pruefen() {
    const bool kunde = MyDetailTyp == tDetailTyp::tdt_kunden;
    const QString tabelle = kunde ? QStringLiteral("Kunden") : QStringLiteral("Artikel");
    // Only the table name is spliced in, and it comes from two fixed literals; the key travels as
    // a bound parameter.
    if (SQL_Abfrage(QStringLiteral("select 1 from %1 where lfdnr = :lfdnr").arg(tabelle),
                    {{QStringLiteral("lfdnr"), RReturnValues.lfdnr}}, SQL_Art::Lesend)
            .next())
        return;
    // Another workstation deleted the row after the list was read: nothing is
    // picked, and the list is read again without it.
    QString bezeichnung;
    // The label comes from the rows still held before the reload. A customer shows as name and
    // first name, trimmed so a missing first name leaves no blank. If the key is not in the model,
    // the label is empty.
    for (int zeile = 0; zeile < DS_Auswahl->rowCount(); ++zeile)
        if (Schluessel(zeile) == RReturnValues.lfdnr) {
            const auto feld = [&](const char *name) {
                return DS_Auswahl->value(zeile, DS_Auswahl->fieldIndex(QLatin1String(name)))
                    .toString()
                    .trimmed();
            };
            bezeichnung = kunde ? QStringList{feld("name"), feld("vorname")}.join(u' ').trimmed()
                                : feld("bezeichnung");
        }
    Meldung_Warnung(
        QStringLiteral("%1 „%2“ wurde inzwischen an einem anderen Arbeitsplatz gelöscht.")
            .arg(kunde ? QStringLiteral("Der Kunde") : QStringLiteral("Der Artikel"), bezeichnung));
    // The reload also resets RReturnValues.lfdnr to 0, so the refused pick is not kept.
    datenlesen(MyDetailTyp);
    throw StillerAbbruch();
}
