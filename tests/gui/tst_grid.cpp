// The grid component over a small fixture: find panel, filter row, header
// filters, German sorting, grouping with group footers, footer sums and the
// column chooser, driven through the real widgets offscreen.

#include "GridFixture.h"

#include "core/Global.h"
#include "platform/GridFooter.h"
#include "platform/GridHeader.h"
#include "platform/GridHeaderFilterPopup.h"
#include "platform/GridTree.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// Drives the grid view through GridFixture, whose shown() lists the keys of the shown records and
// whose column indices (kunde, art, netto, datum, bezahlt, lfdnr) name the columns. Every slot
// builds a fresh fixture and changes the view, either by its setters or through the real widgets:
// the find edit, the filter-row editors, the header filter pop-up, header clicks, expand buttons
// and the header menu. It then compares shown keys, row counts, footer texts or widget state.
// Data-driven slots read their rows with QFETCH from the matching _data function.
Q_DECLARE_METATYPE(GridFilterOperator)

class TstGrid : public QObject {
    Q_OBJECT
private slots:
    // QTest calls initTestCase once before the first test slot, so Farben_Init runs once for the
    // whole run.
    void initTestCase() { Farben_Init(); }

    void findPanel_data();
    void findPanel();
    void findPanelDelayAndEscape();
    void findPanelCellsOfAnyType_data();
    void findPanelCellsOfAnyType();
    void filterRow_data();
    void filterRow();
    void filterRowRejectsMalformedText();
    void headerFilterDatesAsTree();
    void headerFilterLookupValues();
    void sorting_data();
    void sorting();
    void sortingByHeaderClick();
    void groupFootersAndFooterSumAfterFiltering();
    void groupsOfTextsDifferingInCase();
    void expandOneLevelAndAll();
    void footerFollowsColumns();
    void columnChooserHidesColumn();
    void editableSourceUpdatesSums();
    void tickReadByScreenReader();
};

// Each row gives a find text and the keys that shown() must list, in shown order. The hidden key
// column is skipped: record 3's key would match "3", yet only record 2 comes back, through another
// of its cells. A text of spaces alone filters nothing and shows all five records.
void TstGrid::findPanel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("case-insensitive umlaut") << "mül" << QList<int>{1};
    QTest::newRow("upper case") << "MEIER" << QList<int>{2};
    QTest::newRow("lookup text") << "auftrag" << QList<int>{2, 3, 5};
    QTest::newRow("German amount") << "1.234,50" << QList<int>{2};
    QTest::newRow("German date") << "15.01.2026" << QList<int>{1, 5};
    QTest::newRow("hidden key column not searched") << "3" << QList<int>{2};
    QTest::newRow("blank shows all") << "  " << QList<int>{1, 2, 3, 4, 5};
}

// Each row builds a fresh fixture, and the result is compared at once, with no show and no wait,
// so setFindText applies the text without the panel's typing delay.
void TstGrid::findPanel() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    GridFixture f;
    f.view.setFindPanelVisible(true);
    f.view.setFindText(text);
    QCOMPARE(f.shown(), expected);
}

// With a 50 ms delay, typed text takes effect only later: recordCount is still 5 right after the
// clicks, and QTRY_COMPARE polls until only record 4 remains. Escape then empties the edit and,
// checked without waiting, brings all five records back at once.
void TstGrid::findPanelDelayAndEscape() {
    GridFixture f;
    f.view.setFindPanelVisible(true);
    f.view.setFindDelay(50);
    f.view.show();
    QTest::keyClicks(f.view.findEdit(), "zander");
    QCOMPARE(f.view.recordCount(), 5); // not yet: the panel waits for the delay
    QTRY_COMPARE(f.shown(), QList<int>{4});
    QTest::keyClick(f.view.findEdit(), Qt::Key_Escape);
    QCOMPARE(f.view.findEdit()->text(), QString());
    QCOMPARE(f.view.recordCount(), 5);
}

// stufe holds the key 1 as int, qlonglong, "1" and " 1", and the key 2 as the double 2.0 and as
// "2"; each reaches its lookup text, so "eins" finds 1 to 4 and "zwei" finds 5 and 6. Record 2's
// name is the number 12 and is found as text. "E" matches Ente, Igel, Esel, Eule and Elch by name,
// and 2, 3 and 6 through eins or zwei. The value 3 has no lookup entry, so "drei" finds nothing.
void TstGrid::findPanelCellsOfAnyType_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("lookup of whole numbers and strings") << "eins" << QList<int>{1, 2, 3, 4};
    QTest::newRow("lookup of a number that is no whole one") << "zwei" << QList<int>{5, 6};
    QTest::newRow("number in a text column") << "12" << QList<int>{2};
    QTest::newRow("text and lookup together") << "E" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("value outside the lookup") << "drei" << QList<int>{};
}

// The first find after a fill reads the cells one by one; once the columns'
// dictionaries are built (by a header filter list here), it reads those: the
// same rows either way, whatever type a cell holds.
void TstGrid::findPanelCellsOfAnyType() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    GridRowsModel model;
    // A default QVariant is invalid and serves as an empty cell, here record 3's name and record
    // 8's stufe.
    const QVariant leer;
    model.setRows({"nr", "name", "stufe"}, {{1, "Ente", 1},
                                            {2, 12, qlonglong(1)},
                                            {3, leer, "1"},
                                            {4, "Igel", " 1"},
                                            {5, "Esel", 2.0},
                                            {6, "", "2"},
                                            {7, "Eule", 3},
                                            {8, "Elch", leer}});
    GridView view;
    view.addColumn({.name = "View_Basis_nr",
                    .fieldName = "nr",
                    .art = GridSpaltenArt::Zahl,
                    .visible = false});
    const int name = view.addColumn({.name = "View_Basis_name", .fieldName = "name"});
    const int stufe = view.addColumn({.name = "View_Basis_stufe",
                                      .fieldName = "stufe",
                                      .lookup = {{"1", "eins"}, {"2", "zwei"}}});
    view.setSourceModel(&model);
    // Maps each shown source row to its nr from model column 0, which works although the nr column
    // is hidden.
    const auto gezeigt = [&] {
        QList<int> nr;
        for (int r : view.proxy()->records())
            nr << model.value(r, 0).toInt();
        return nr;
    };
    view.setFindText(text);
    QCOMPARE(gezeigt(), expected);
    view.setFindText({});
    view.proxy()->distinctHeaderKeys(name);
    view.proxy()->distinctHeaderKeys(stufe);
    view.setFindText(text);
    QCOMPARE(gezeigt(), expected);
}

void TstGrid::filterRow_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("op"); // -1: the column's default operator
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("text contains by default") << "kunde" << -1 << "GMBH" << QList<int>{3};
    QTest::newRow("lookup by shown text") << "art" << -1 << "gebot" << QList<int>{1, 4};
    QTest::newRow("German number equals") << "netto" << -1 << "1.234,5" << QList<int>{2};
    QTest::newRow("number greater")
        << "netto" << int(GridFilterOperator::Groesser) << "9" << QList<int>{1, 2, 5};
    QTest::newRow("negative number less")
        << "netto" << int(GridFilterOperator::Kleiner) << "0" << QList<int>{3};
    QTest::newRow("German date") << "datum" << -1 << "15.01.2026" << QList<int>{1, 5};
    QTest::newRow("short date") << "datum" << -1 << "15.1.26" << QList<int>{1, 5};
    QTest::newRow("date from, empty dates out")
        << "datum" << int(GridFilterOperator::GroesserGleich) << "01.01.2026"
        << QList<int>{1, 2, 5};
    QTest::newRow("Boolean") << "bezahlt" << -1 << "ja" << QList<int>{1, 4};
    QTest::newRow("begins with") << "kunde" << int(GridFilterOperator::BeginntMit) << "m"
                                 << QList<int>{1, 2};
}

void TstGrid::filterRow() {
    QFETCH(QString, column);
    QFETCH(int, op);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    GridFixture f;
    // bezahlt is made visible so that its filter-row editor, checked visible below, is on screen.
    f.view.setColumnVisible(f.bezahlt, true);
    f.view.setFilterRowVisible(true);
    f.view.show();
    const QHash<QString, int> spalten{{"kunde", f.kunde},
                                      {"art", f.art},
                                      {"netto", f.netto},
                                      {"datum", f.datum},
                                      {"bezahlt", f.bezahlt}};
    // Only names from the table are used; an unknown name would give column 0.
    const int spalte = spalten.value(column);
    if (op >= 0)
        f.view.setFilterRowOperator(spalte, GridFilterOperator(op));
    QLineEdit *edit = f.view.filterRowEdit(spalte);
    QVERIFY(edit && edit->isVisible());
    // The editor sits in the header's lower band, above the first row.
    const QRect band = edit->parentWidget()->geometry();
    QVERIFY(band.top() >= f.view.header()->captionHeight());
    QVERIFY(f.view.header()->geometry().bottom() < f.view.treeView()->viewport()->geometry().top());
    QTest::keyClicks(edit, text);
    // Return commits the typed text as the filter before the shown keys are compared.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.shown(), expected);
    // An empty style sheet means the editor carries no error marking, unlike malformed text in the
    // next test.
    QVERIFY(edit->styleSheet().isEmpty());
}

// "12x" is neither a German number nor a date: the filter stays off with all five records shown,
// while the editor gets a style sheet and a tooltip containing "nicht angewendet". The text is
// cleared before the next column is tried.
void TstGrid::filterRowRejectsMalformedText() {
    GridFixture f;
    f.view.setFilterRowVisible(true);
    f.view.show();
    for (int spalte : {f.netto, f.datum}) {
        QLineEdit *edit = f.view.filterRowEdit(spalte);
        QTest::keyClicks(edit, "12x");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.view.recordCount(), 5);
        QVERIFY(!edit->styleSheet().isEmpty());
        QVERIFY(edit->toolTip().contains("nicht angewendet"));
        edit->clear();
    }
}

// The list holds the relativePeriods() entries first, then (Leer), then the years with months and
// days beneath. Ticking day 15 of January 2026 together with (Leer) keeps records 1 and 5, dated
// that day, and record 4, which has no date.
void TstGrid::headerFilterDatesAsTree() {
    GridFixture f;
    f.view.setHeaderFilterEnabled(true);
    f.view.show();
    auto *popup = qobject_cast<GridHeaderFilterPopup *>(f.view.showHeaderFilterPopup(f.datum));
    QVERIFY(popup);
    QTreeWidget *liste = popup->list();
    // The periods relative to today come first.
    const int n = int(GridHeaderFilterPopup::relativePeriods().size());
    QStringList oben;
    for (int i = n; i < liste->topLevelItemCount(); ++i)
        oben << liste->topLevelItem(i)->text(0);
    QCOMPARE(oben, (QStringList{"(Leer)", "2025", "2026"}));
    // Index n + 2 skips (Leer) and 2025 to reach 2026, which holds two months.
    QTreeWidgetItem *jahr = liste->topLevelItem(n + 2);
    QCOMPARE(jahr->childCount(), 2);
    QCOMPARE(jahr->child(0)->text(0), QString("Januar"));
    QCOMPARE(jahr->child(0)->child(0)->text(0), QString("15"));
    jahr->child(0)->child(0)->setCheckState(0, Qt::Checked);
    liste->topLevelItem(n)->setCheckState(0, Qt::Checked);
    popup->apply();
    QCOMPARE(f.shown(), (QList<int>{1, 4, 5}));

    // Ticking nothing removes the filter.
    popup = qobject_cast<GridHeaderFilterPopup *>(f.view.showHeaderFilterPopup(f.datum));
    // Reopened, 2026 reads partly ticked because only one of its days is; unticking it and (Leer)
    // leaves no tick at all.
    QCOMPARE(popup->list()->topLevelItem(n + 2)->checkState(0), Qt::PartiallyChecked);
    popup->list()->topLevelItem(n + 2)->setCheckState(0, Qt::Unchecked);
    popup->list()->topLevelItem(n)->setCheckState(0, Qt::Unchecked);
    popup->apply();
    QCOMPARE(f.view.recordCount(), 5);
}

// The button's rectangle comes from the header and is clicked in header viewport coordinates; the
// pop-up is then found as a child of the view. The list holds the two shown lookup texts, and
// ticking Angebot keeps records 1 and 4.
void TstGrid::headerFilterLookupValues() {
    GridFixture f;
    f.view.setHeaderFilterEnabled(true);
    f.view.show();
    // Clicking the section's filter button opens the pop-up with the shown texts.
    const QRect knopf = f.view.header()->filterButtonRect(f.art);
    QVERIFY(knopf.isValid());
    QTest::mouseClick(f.view.header()->viewport(), Qt::LeftButton, {}, knopf.center());
    auto *popup = f.view.findChild<GridHeaderFilterPopup *>();
    QVERIFY(popup && popup->isVisible());
    QTreeWidget *liste = popup->list();
    QCOMPARE(liste->topLevelItemCount(), 2);
    QCOMPARE(liste->topLevelItem(0)->text(0), QString("Angebot"));
    liste->topLevelItem(0)->setCheckState(0, Qt::Checked);
    popup->apply();
    QCOMPARE(f.shown(), (QList<int>{1, 4}));
}

// Rows give a column, the direction and the expected keys. Descending kunde is the exact reverse
// of ascending. Record 3 comes first by amount, being the only negative one. By date the empty
// record 4 comes first, and records 1 and 5, both dated 15.01.2026, keep their relative order.
// Lookups sort by shown text: Angebot (1, 4) before Auftrag (2, 3, 5).
void TstGrid::sorting_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("German, case-insensitive") << "kunde" << false << QList<int>{5, 3, 2, 1, 4};
    QTest::newRow("descending") << "kunde" << true << QList<int>{4, 1, 2, 3, 5};
    QTest::newRow("amounts by value") << "netto" << false << QList<int>{3, 4, 5, 1, 2};
    QTest::newRow("dates by value, empty first, stable")
        << "datum" << false << QList<int>{4, 3, 1, 5, 2};
    QTest::newRow("lookup by shown text") << "art" << false << QList<int>{1, 4, 2, 3, 5};
}

void TstGrid::sorting() {
    QFETCH(QString, column);
    QFETCH(bool, descending);
    QFETCH(QList<int>, expected);
    GridFixture f;
    const QHash<QString, int> spalten{
        {"kunde", f.kunde}, {"art", f.art}, {"netto", f.netto}, {"datum", f.datum}};
    f.view.sortBy(spalten.value(column), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(f.shown(), expected);
}

// The click lands 10 pixels into the netto section at half the header height; the first click
// sorts ascending and the second descending. Source record 0 is made current between the clicks;
// after the reversal it is still current, and its focused view row becomes 1.
void TstGrid::sortingByHeaderClick() {
    GridFixture f;
    f.view.show();
    QHeaderView *kopf = f.view.header();
    const QPoint mitte(kopf->sectionViewportPosition(f.netto) + 10, kopf->height() / 2);
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, mitte);
    QCOMPARE(f.shown(), (QList<int>{3, 4, 5, 1, 2}));
    // The focused record stays focused when the order changes.
    QVERIFY(f.view.setCurrentRecord(0));
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, mitte);
    QCOMPARE(f.shown(), (QList<int>{2, 1, 5, 4, 3}));
    QCOMPARE(f.view.currentRecord(), 0);
    QCOMPARE(f.view.focusedRowIndex(), 1);
}

// Texts that differ in case alone sort as equal; grouped, each is still one group, with
// every record of its text and their sum.
void TstGrid::groupsOfTextsDifferingInCase() {
    GridFixture f;
    const QVariant leer;
    // The fixture's rows are replaced by five records whose names differ only in case: Müller for
    // 1 and 3, müller for 2 and 4, MÜLLER for 5.
    f.model.setRows({"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"},
                    {{1, "Müller", "Q", "1.0000", leer, 0},
                     {2, "müller", "Q", "2.0000", leer, 0},
                     {3, "Müller", "Q", "4.0000", leer, 0},
                     {4, "müller", "Q", "8.0000", leer, 0},
                     {5, "MÜLLER", "Q", "16.0000", leer, 0}});
    f.view.setGroupColumns({f.kunde});
    f.view.expandAll();
    GridProxy *p = f.view.proxy();
    QStringList gruppen;
    // Only group rows are collected; each reads caption, value and the record count in brackets.
    for (int r = 0; r < p->rowCount(); ++r)
        if (p->rowKind(p->index(r, 0)) == GridZeilenArt::Gruppe)
            gruppen << p->index(r, 0).data().toString();
    QCOMPARE(gruppen, (QStringList{"Kunde: Müller (2)", "Kunde: müller (2)", "Kunde: MÜLLER (1)"}));
    // Sorted alone, each text's records stay together, in the order the texts first appear.
    f.view.setGroupColumns({});
    // Both directions give the same order, since all five names compare equal, and the records of
    // each text stay together.
    for (const Qt::SortOrder folge : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        f.view.sortBy(f.kunde, folge);
        QCOMPARE(f.shown(), (QList<int>{1, 3, 2, 4, 5}));
    }
}

// With art grouped and kunde containing m, three records remain: Angebot holds one (100,50 €) and
// Auftrag two (1.214,50 €), together 1.315,00 €. Expanded, each group shows a group row, its
// records and a footer: 1 + 1 + 1 and 1 + 2 + 1 make seven rows, so row 2 is Angebot's footer and
// row 6 Auftrag's.
void TstGrid::groupFootersAndFooterSumAfterFiltering() {
    GridFixture f;
    f.view.setFooterVisible(true);
    f.view.setGroupColumns({f.art});
    f.view.setColumnFilter(f.kunde, GridFilterOperator::Enthaelt, "m");
    f.view.expandAll();
    GridProxy *p = f.view.proxy();
    QCOMPARE(p->footerText(f.netto), QString("1.315,00 €"));
    QCOMPARE(f.view.viewRowCount(), 7); // two groups, three records, two group footers

    const QModelIndex angebot = p->index(0, 0);
    QCOMPARE(angebot.data().toString(), QString("Art: Angebot (1)"));
    const QModelIndex fussAngebot = p->index(2, f.netto);
    QCOMPARE(p->rowKind(fussAngebot), GridZeilenArt::GruppenFuss);
    QCOMPARE(fussAngebot.data().toString(), QString("100,50 €"));
    QCOMPARE(p->index(3, 0).data().toString(), QString("Art: Auftrag (2)"));
    QCOMPARE(p->index(6, f.netto).data().toString(), QString("1.214,50 €"));

    // Filtering again keeps the open groups open and refreshes every sum.
    f.view.setColumnFilter(f.kunde, GridFilterOperator::Enthaelt, "");
    QCOMPARE(p->footerText(f.netto), QString("1.334,00 €"));
    QCOMPARE(f.view.viewRowCount(), 9);
    QCOMPARE(p->index(3, f.netto).data().toString(), QString("109,50 €"));
    QCOMPARE(p->index(8, f.netto).data().toString(), QString("1.224,50 €"));

    // Closing a group by its button removes its rows; the sums stay.
    f.view.show();
    // The cast takes treeView() to be a GridTree, which supplies the expand button's rectangle.
    // Closing Angebot leaves its group row plus Auftrag's group row, three records and footer, six
    // rows in all.
    auto *baum = static_cast<GridTree *>(f.view.treeView());
    QTest::mouseClick(baum->viewport(), Qt::LeftButton, {},
                      baum->expandButtonRect(p->index(0, 0)).center());
    QCOMPARE(f.view.viewRowCount(), 6);
    QCOMPARE(p->index(1, 0).data().toString(), QString("Art: Auftrag (3)"));
    QCOMPARE(p->footerText(f.netto), QString("1.334,00 €"));
}

void TstGrid::expandOneLevelAndAll() {
    GridFixture f;
    f.view.setGroupColumns({f.art, f.bezahlt});
    f.view.collapseAll();
    QCOMPARE(f.view.viewRowCount(), 2);
    // Angebot holds one paid group, Auftrag an unpaid and an empty one; each group has a footer.
    f.view.expandOneLevel(); // the revealed second-level groups stay closed
    // After one level, the view shows the two top groups, their two footers and the three closed
    // subgroups.
    QCOMPARE(f.view.viewRowCount(), 2 + 2 + 3);
    f.view.expandOneLevel();
    // The second level adds the three subgroup footers and the records, 2 of Angebot and 3 of
    // Auftrag, reaching the 15 rows that expandAll also gives.
    QCOMPARE(f.view.viewRowCount(), 7 + 3 + 2 + 3);
    f.view.collapseAll();
    QCOMPARE(f.view.viewRowCount(), 2);
    f.view.expandAll();
    QCOMPARE(f.view.viewRowCount(), 15);
}

// The 300-pixel window is narrow enough to scroll, which the offset check confirms. Left edges are
// compared in global coordinates, so the footer cell must follow netto when it is moved to the
// front, when kunde gets a new width and when the view scrolls by 120, and it must keep netto's
// section width.
void TstGrid::footerFollowsColumns() {
    GridFixture f;
    f.view.setFooterVisible(true);
    f.view.resize(300, 300);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QHeaderView *kopf = f.view.header();
    const auto links = [&](int spalte) {
        return kopf->viewport()->mapToGlobal(QPoint(kopf->sectionViewportPosition(spalte), 0)).x();
    };
    const auto fussLinks = [&](int spalte) {
        return f.view.footer()->mapToGlobal(f.view.footer()->cellRect(spalte).topLeft()).x();
    };
    QCOMPARE(fussLinks(f.netto), links(f.netto));
    f.view.moveColumn(f.netto, 0);
    f.view.setColumnWidth(f.kunde, 60);
    QCOMPARE(fussLinks(f.netto), links(f.netto));
    f.view.treeView()->horizontalScrollBar()->setValue(120);
    QVERIFY(kopf->offset() > 0);
    QCOMPARE(fussLinks(f.netto), links(f.netto));
    QCOMPARE(f.view.footer()->cellRect(f.netto).width(), kopf->sectionSize(f.netto));
}

void TstGrid::columnChooserHidesColumn() {
    GridFixture f;
    f.view.setColumnCustomizable(f.lfdnr, false);
    // The menu is created without a parent and owned by unique_ptr, so it is deleted when the test
    // ends.
    std::unique_ptr<QMenu> menue(f.view.createHeaderMenu(f.kunde, nullptr));
    QMenu *spalten = nullptr;
    // The chooser is the submenu with that text. It lists captions, and lfdnr, marked not
    // customizable, is missing from it.
    for (QAction *a : menue->actions())
        if (a->menu() && a->text() == "Spalten auswählen")
            spalten = a->menu();
    QVERIFY(spalten);
    QStringList namen;
    for (QAction *a : spalten->actions())
        namen << a->text();
    QCOMPARE(namen, (QStringList{"Kunde", "Art", "Netto", "Datum", "B"}));
    // The first action belongs to Kunde and hides that column.
    spalten->actions().first()->trigger();
    QVERIFY(!f.view.isColumnVisible(f.kunde));
    f.view.setFindText("zander"); // a hidden column is not searched
    QCOMPARE(f.view.recordCount(), 0);
    // Grouping from the same menu.
    std::unique_ptr<QMenu> zweites(f.view.createHeaderMenu(f.art, nullptr));
    // The first action of the menu opened on art groups the view by that column.
    zweites->actions().first()->trigger();
    QCOMPARE(f.view.groupColumns(), QList<int>{f.art});
}

// Menge and Preis are found under the model's menge and preis headers despite the case, as the
// sums show. Summe is Preis*Menge: 2 × 10 = 20 and 1,5 × 3,33 = 4,995, so 24,995 shows as 25,00 €.
// Setting the first Menge to 3 makes that row 30 and the total 34,995, shown as 35,00 €. Menge is
// editable; the computed Summe is not.
void TstGrid::editableSourceUpdatesSums() {
    // An editable source (cached positions) changes in place: sums follow, rows stay.
    QStandardItemModel quelle(2, 3);
    quelle.setHorizontalHeaderLabels({"lfdnr", "menge", "preis"});
    const QList<QList<QVariant>> werte{{1, "2.0000", "10.0000"}, {2, "1.5000", "3.3300"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            quelle.setData(quelle.index(r, c), werte[r][c]);
    GridView view;
    const int menge = view.addColumn({.name = "Menge",
                                      .fieldName = "Menge",
                                      .art = GridSpaltenArt::Zahl,
                                      .displayFormat = ",0.00;-,0.00"});
    view.addColumn(
        {.name = "Preis", .fieldName = "Preis", .art = GridSpaltenArt::Zahl, .editable = false});
    const int summe = view.addColumn({.name = "View_Posi_Summe",
                                      .caption = "Summe",
                                      .expression = "Preis*Menge",
                                      .art = GridSpaltenArt::Zahl,
                                      .displayFormat = ",0.00 €;-,0.00 €",
                                      .footerSumme = GridSumme::Summe});
    view.setEditable(true);
    view.setSourceModel(&quelle);
    GridProxy *p = view.proxy();
    QCOMPARE(p->footerText(summe), QString("25,00 €")); // 20 + 4.995 exactly, not 4.99499…
    QVERIFY(p->flags(p->index(0, menge)) & Qt::ItemIsEditable);
    QVERIFY(!(p->flags(p->index(0, summe)) & Qt::ItemIsEditable));
    QVERIFY(p->setData(p->index(0, menge), "3.0000"));
    QCOMPARE(p->footerText(summe), QString("35,00 €"));
    QCOMPARE(p->index(0, summe).data().toString(), QString("30,00 €"));
}

// A tick box cell shows no text: a screen reader learns the tick from the cell's
// checked state too; an empty value reads unticked.
void TstGrid::tickReadByScreenReader() {
    GridFixture f;
    f.view.show();
    // The tree view's accessible table answers cellAt by view row and column. Rows 0 to 4 are read
    // with no sort or filter applied.
    QAccessibleInterface *tabelle = QAccessible::queryAccessibleInterface(f.view.treeView());
    QVERIFY(tabelle && tabelle->tableInterface());
    const QList<bool> erwartet{true, false, false, true, false};
    for (int zeile = 0; zeile < erwartet.size(); ++zeile) {
        QAccessibleInterface *zelle = tabelle->tableInterface()->cellAt(zeile, f.bezahlt);
        QVERIFY(zelle);
        QCOMPARE(bool(zelle->state().checked), erwartet[zeile]);
    }
}

// QTEST_MAIN creates the application and runs every private slot; the included moc file supplies
// the class's meta-object.
QTEST_MAIN(TstGrid)
#include "tst_grid.moc"
