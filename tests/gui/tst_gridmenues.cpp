// The grid's own menus and marks over the shared fixture: the summary kinds
// of the footer and of group rows, the header filter's periods relative to
// today, the headers' own alignment, the selection after the rows change and
// the row indicator, driven through the real widgets offscreen.

#include "GridFixture.h"

#include "core/Global.h"
#include "platform/GridFooter.h"
#include "platform/GridHeaderFilterPopup.h"
#include "platform/GridZeilenAnzeiger.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Sends a right-click to `ziel` at `punkt`, reads the entries of the menu it
// opens (text, enabled, checked) and triggers the one named `waehlen`.
QStringList menueBedienen(QWidget *ziel, const QPoint &punkt, const QString &waehlen) {
    // The event carries the local point and its screen position; sendEvent delivers it at once, so
    // the widget's handler has run, and any menu it opened without a blocking call is up, before
    // the next line reads it.
    QContextMenuEvent e(QContextMenuEvent::Mouse, punkt, ziel->mapToGlobal(punkt));
    QApplication::sendEvent(ziel, &e);
    QStringList eintraege;
    // The topmost open popup is taken as the menu; if the click opened none, an empty list comes
    // back and the caller's comparison of entries fails.
    auto *menue = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menue)
        return eintraege;
    QAction *gewaehlt = nullptr;
    // Separators are skipped, so the list holds only real entries, in the menu's order.
    for (QAction *a : menue->actions()) {
        if (a->isSeparator())
            continue;
        // Each entry is its text, then " (aus)" when disabled, then " *" when checked, e.g. "Summe
        // *" for the checked default or "Minimum (aus)" on a text column.
        eintraege << a->text() + (a->isEnabled() ? "" : " (aus)") + (a->isChecked() ? " *" : "");
        // Matching is on the exact text; when no entry matches, nothing is triggered and only the
        // list is returned.
        if (a->text() == waehlen)
            gewaehlt = a;
    }
    // The choice fires only after all entries are read, so the returned marks show the state
    // before it.
    if (gewaehlt)
        gewaehlt->trigger();
    // Closing the menu keeps it from staying the active popup for the next click.
    menue->close();
    return eintraege;
}

} // namespace

class TstGridMenues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Farben_Init(); }

    // The five netto values are 100,50, 9,00, 1.234,50, -20,00 and 10,00: their sum is 1.334,00,
    // their average 1.334,00 / 5 = 266,80, minimum -20,00, maximum 1.234,50, count 5.
    void footerMenuChangesSummary_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("text");
        QTest::newRow("Summe") << "Summe"
                               << "1.334,00 €";
        QTest::newRow("Minimum") << "Minimum"
                                 << "-20,00 €";
        QTest::newRow("Maximum") << "Maximum"
                                 << "1.234,50 €";
        QTest::newRow("Anzahl") << "Anzahl"
                                << "5";
        QTest::newRow("Durchschnitt") << "Durchschnitt"
                                      << "266,80 €";
        // With no summary the footer cell is empty, and so is the accessible description checked
        // below.
        QTest::newRow("Keine") << "Keine"
                               << "";
    }
    void footerMenuChangesSummary() {
        QFETCH(QString, art);
        QFETCH(QString, text);
        GridFixture f;
        f.view.setFooterVisible(true);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        GridFooter *fuss = f.view.footer();
        const QStringList eintraege = menueBedienen(fuss, fuss->cellRect(f.netto).center(), art);
        // The list is read before the choice, so "Summe" is the one checked entry in every row.
        QCOMPARE(eintraege,
                 (QStringList{"Summe *", "Minimum", "Maximum", "Anzahl", "Durchschnitt", "Keine"}));
        QCOMPARE(f.view.proxy()->footerText(f.netto), text);
        // A choice in the footer menu leaves the column's group summary at Summe.
        QCOMPARE(f.view.column(f.netto).groupSumme, GridSumme::Summe); // the group's stays
        // A screen reader reads the footer's summaries.
        QCOMPARE(fuss->accessibleDescription(),
                 text.isEmpty() ? QString() : QString("Netto: ") + text);
    }

    // On a text column only the count can be chosen; every other kind is disabled, and "Keine" is
    // checked at first.
    void footerMenuOfTextColumnCountsOnly() {
        GridFixture f;
        f.view.setFooterVisible(true);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        GridFooter *fuss = f.view.footer();
        const QStringList eintraege =
            menueBedienen(fuss, fuss->cellRect(f.kunde).center(), "Anzahl");
        QCOMPARE(eintraege, (QStringList{"Summe (aus)", "Minimum (aus)", "Maximum (aus)", "Anzahl",
                                         "Durchschnitt (aus)", "Keine *"}));
        // The count over the five rows gives "5" even for text.
        QCOMPARE(f.view.proxy()->footerText(f.kunde), QString("5"));
    }

    void groupRowMenuChangesGroupSummary() {
        GridFixture f;
        f.view.setGroupColumns({f.art});
        f.view.expandAll();
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QTreeView *baum = f.view.treeView();
        GridProxy *p = f.view.proxy();
        // After grouping by Art with all groups open, the first proxy row is a group row.
        const QModelIndex gruppe = p->index(0, f.netto);
        QCOMPARE(p->rowKind(gruppe), GridZeilenArt::Gruppe);
        const QStringList eintraege =
            menueBedienen(baum->viewport(), baum->visualRect(gruppe).center(), "Maximum");
        // A group row's menu also offers opening and closing every group.
        QVERIFY(eintraege.contains("Alles aufklappen") && eintraege.contains("Alles zuklappen"));
        // Angebot: 100,50 and 9,00; Auftrag: 1.234,50, -20,00 and 10,00.
        QCOMPARE(p->index(3, f.netto).data().toString(), QString("100,50 €"));
        // With Maximum chosen, each group shows its largest value: 100,50 beats 9,00, and 1.234,50
        // beats -20,00 and 10,00.
        QCOMPARE(p->index(8, f.netto).data().toString(), QString("1.234,50 €"));
        // The footer still shows the total, so the group's kind and the footer's kind stay apart.
        QCOMPARE(p->footerText(f.netto), QString("1.334,00 €"));

        // The kind survives the stored layout.
        const QByteArray stream = f.view.saveLayout(false, true);
        // A fresh fixture restores the stream with the same two flags it was saved with, which
        // must carry the group summary kind.
        GridFixture g;
        QVERIFY(g.view.restoreLayout(stream, false, true));
        QCOMPARE(g.view.column(g.netto).groupSumme, GridSumme::Maximum);
    }

    void periodRange_data() {
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<QString>("zeitraum");
        QTest::addColumn<QDate>("von");
        QTest::addColumn<QDate>("bis");
        // New Year's Day on a Thursday splits its week across two years: Monday 29.12.2025 to
        // Sunday 04.01.2026.
        const QDate neujahr(2026, 1, 1); // a Thursday
        QTest::newRow("Heute") << neujahr << "Heute" << neujahr << neujahr;
        QTest::newRow("Gestern über den Jahreswechsel")
            << neujahr << "Gestern" << QDate(2025, 12, 31) << QDate(2025, 12, 31);
        QTest::newRow("Diese Woche über den Jahreswechsel")
            << neujahr << "Diese Woche" << QDate(2025, 12, 29) << QDate(2026, 1, 4);
        QTest::newRow("Letzte Woche")
            << neujahr << "Letzte Woche" << QDate(2025, 12, 22) << QDate(2025, 12, 28);
        // Weeks run Monday to Sunday, so Sunday 15.03.2026 still belongs to the week that began on
        // 09.03.
        QTest::newRow("Diese Woche an einem Sonntag")
            << QDate(2026, 3, 15) << "Diese Woche" << QDate(2026, 3, 9) << QDate(2026, 3, 15);
        QTest::newRow("Diese Woche an einem Montag")
            << QDate(2026, 3, 9) << "Diese Woche" << QDate(2026, 3, 9) << QDate(2026, 3, 15);
        QTest::newRow("Dieser Monat")
            << QDate(2024, 2, 10) << "Dieser Monat" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // From 31 March the month before is February of a leap year, ending on the 29th.
        QTest::newRow("Letzter Monat nach dem Schaltmonat")
            << QDate(2024, 3, 31) << "Letzter Monat" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("Letzter Monat im Januar")
            << neujahr << "Letzter Monat" << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("Dieses Jahr")
            << neujahr << "Dieses Jahr" << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        QTest::newRow("Letztes Jahr")
            << neujahr << "Letztes Jahr" << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    }
    void periodRange() {
        QFETCH(QDate, heute);
        QFETCH(QString, zeitraum);
        QFETCH(QDate, von);
        QFETCH(QDate, bis);
        // The period's place in relativePeriods() is the index periodRange() expects; a name not
        // in the list fails here.
        const int i = int(GridHeaderFilterPopup::relativePeriods().indexOf(zeitraum));
        QVERIFY(i >= 0);
        // Both bounds are whole days, first and last included.
        const auto [ab, bisZu] = GridHeaderFilterPopup::periodRange(i, heute);
        QCOMPARE(ab, von);
        QCOMPARE(bisZu, bis);
    }

    void headerFilterOffersPeriods() {
        // The periods are relative to the real date, so the rows are built around today: today
        // 17:30, yesterday 08:00, three years back, and one row with no date.
        const QDate heute = QDate::currentDate();
        GridRowsModel model;
        model.setRows({"lfdnr", "datum"}, {{1, QDateTime(heute, QTime(17, 30))},
                                           {2, QDateTime(heute.addDays(-1), QTime(8, 0))},
                                           {3, QDateTime(heute.addYears(-3), QTime(0, 0))},
                                           {4, QVariant()}});
        GridView view;
        view.addColumn({.name = "lfdnr", .fieldName = "lfdnr", .art = GridSpaltenArt::Zahl});
        const int datum = view.addColumn(
            {.name = "datum", .fieldName = "datum", .art = GridSpaltenArt::DatumZeit});
        view.setSourceModel(&model);
        view.setHeaderFilterEnabled(true);
        view.show();
        auto *popup = qobject_cast<GridHeaderFilterPopup *>(view.showHeaderFilterPopup(datum));
        QTreeWidget *liste = popup->list();
        QStringList oben;
        // The first eight top-level entries are the periods, in relativePeriods() order, with
        // "(Leer)" for the dateless row right after them.
        for (int i = 0; i < 8; ++i)
            oben << liste->topLevelItem(i)->text(0);
        QCOMPARE(oben, GridHeaderFilterPopup::relativePeriods());
        QCOMPARE(liste->topLevelItem(8)->text(0), QString("(Leer)"));
        // Ticking "Gestern" keeps row 2 whatever its time of day; row 1, today, and the dateless
        // row 4 drop out.
        liste->topLevelItem(1)->setCheckState(0, Qt::Checked); // "Gestern", whatever its time
        popup->apply();
        QList<int> gezeigt;
        // records() yields source rows, read back to their lfdnr through column 0.
        for (int r : view.proxy()->records())
            gezeigt << model.value(r, 0).toInt();
        QCOMPARE(gezeigt, QList<int>{2});
    }

    void headersKeepTheirAlignment() {
        GridFixture f;
        const int mitte = f.view.addColumn(
            {.name = "View_Basis_Mitte", .fieldName = "art", .headerAlignment = Qt::AlignCenter});
        const auto ausrichtung = [&](int spalte) {
            return f.view.proxy()
                ->headerData(spalte, Qt::Horizontal, Qt::TextAlignmentRole)
                .toInt();
        };
        // Netto's cells are right-aligned, yet its header keeps its own left alignment; only a
        // column given a header alignment changes it.
        QCOMPARE(ausrichtung(f.netto), int(Qt::AlignLeft | Qt::AlignVCenter)); // cells right
        QCOMPARE(ausrichtung(mitte), int(Qt::AlignCenter));
    }

    // Each kind of change takes all selected rows out of view, so no selection may survive.
    void selectionFollowsChangedRows_data() {
        QTest::addColumn<int>("aenderung");
        QTest::addColumn<int>("danach");
        QTest::newRow("Filter leert") << 0 << 0;
        QTest::newRow("Suche leert") << 1 << 0;
        QTest::newRow("Gruppieren") << 2 << 0;
        QTest::newRow("Zeilen neu gelesen, keine") << 3 << 0;
    }
    void selectionFollowsChangedRows() {
        QFETCH(int, aenderung);
        QFETCH(int, danach);
        GridFixture f;
        f.view.setMultiSelect(true);
        f.view.show();
        f.view.selectRows(1, 3);
        QCOMPARE(f.view.selectedRowIndexes().size(), 3);
        // The spy starts after the rows are selected, so only the change's own notice counts.
        QSignalSpy gemeldet(&f.view, &GridView::selectionChanged);
        switch (aenderung) {
        case 0:
            f.view.setColumnFilter(f.kunde, GridFilterOperator::Gleich, "niemand");
            break;
        case 1:
            f.view.setFindText("niemand");
            break;
        case 2:
            f.view.setGroupColumns({f.art});
            break;
        default:
            // The same fields with no rows at all stand for the rows being read anew.
            f.model.setRows({"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"}, {});
            break;
        }
        // The emptied selection must also be reported, not only cleared.
        QVERIFY(!gemeldet.isEmpty());
        QCOMPARE(f.view.selectedRowIndexes().size(), danach);
    }

    void rowIndicatorMarksFocusedRow() {
        GridFixture f;
        // The indicator is off unless switched on.
        QVERIFY(!f.view.isRowIndicatorVisible());
        f.view.setRowIndicatorVisible(true);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QVERIFY(f.view.isRowIndicatorVisible());
        auto *anzeiger = f.view.findChild<GridZeilenAnzeiger *>();
        QTreeView *baum = f.view.treeView();
        // The indicator sits wholly left of the tree.
        QVERIFY(anzeiger->geometry().right() < baum->geometry().left() + 1);
        // Waits until all five rows are in the view before a row is focused.
        QTRY_COMPARE(f.view.viewRowCount(), 5);
        f.view.focusRow(3);
        const QRect zeile = baum->visualRect(f.view.viewRow(3).siblingAtColumn(f.kunde));
        const QRect mark = anzeiger->markRect();
        // The mark and the row live in different widgets, so their tops are compared in screen
        // coordinates.
        QCOMPARE(anzeiger->mapToGlobal(mark.topLeft()).y(),
                 baum->viewport()->mapToGlobal(zeile.topLeft()).y());
        QCOMPARE(mark.height(), zeile.height());
        f.view.setFindText("niemand");
        // Once a search hides every row, no row is focused and the mark is empty.
        QVERIFY(anzeiger->markRect().isEmpty());
    }
};

QTEST_MAIN(TstGridMenues)
#include "tst_gridmenues.moc"
