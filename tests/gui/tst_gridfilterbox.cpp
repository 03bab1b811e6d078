// The filter box under the shared fixture's grid, driven as a person does:
// conditions typed into the filter row and ticked in the header pop-ups show
// as one text; its check switches them off and on, its button removes them.

#include "GridFixture.h"

#include "core/Global.h"
#include "platform/GridFilterBox.h"
#include "platform/GridHeader.h"
#include "platform/GridHeaderFilterPopup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Ticks the entries with these texts (top level or below) in the column's
// header pop-up, opened by its filter button, and presses "OK".
bool kopfFilterAnklicken(GridView &view, int spalte, const QStringList &texte) {
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {},
                      view.header()->filterButtonRect(spalte).center());
    auto *popup = view.findChild<GridHeaderFilterPopup *>();
    if (!popup || !popup->isVisible())
        return false;
    QTreeWidget *liste = popup->list();
    liste->expandAll(); // a date's days lie under its year and month
    for (const QString &text : texte) {
        const auto treffer = liste->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (treffer.isEmpty())
            return false;
        const QRect r = liste->visualItemRect(treffer.first());
        // The tick box sits at the item's left edge.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 8, r.center().y()));
    }
    for (QPushButton *knopf : popup->findChildren<QPushButton *>())
        if (knopf->text() == QStringLiteral("OK"))
            QTest::mouseClick(knopf, Qt::LeftButton);
    return !popup->isVisible() || popup->isHidden();
}

void tippen(GridView &view, int spalte, const QString &text) {
    QLineEdit *edit = view.filterRowEdit(spalte);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TstGridFilterBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Farben_Init(); }

    void boxShowsConditions_data() {
        QTest::addColumn<QString>("kunde");   // typed into the filter row
        QTest::addColumn<QString>("netto");   // typed into the filter row
        QTest::addColumn<QStringList>("art"); // ticked in the header pop-up
        QTest::addColumn<QStringList>("datum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("nothing") << ""
                                 << "" << QStringList() << QStringList() << ""
                                 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("filter row")
            << "mei"
            << "" << QStringList() << QStringList() << "[Kunde] enthält 'mei'" << QList<int>{2};
        QTest::newRow("one value") << ""
                                   << "" << QStringList{"Angebot"} << QStringList()
                                   << "[Art] = 'Angebot'" << QList<int>{1, 4};
        QTest::newRow("both, in column order")
            << "er"
            << "" << QStringList{"Auftrag"} << QStringList()
            << "[Kunde] enthält 'er' und [Art] = 'Auftrag'" << QList<int>{2, 3, 5};
        QTest::newRow("days of a date column")
            << ""
            << "" << QStringList() << QStringList{"15", "24"}
            << "[Datum] ist einer von ('15.01.2026', '24.12.2025')" << QList<int>{1, 3, 5};
        QTest::newRow("malformed number is no condition")
            << ""
            << "12x" << QStringList() << QStringList() << "" << QList<int>{1, 2, 3, 4, 5};
    }
    void boxShowsConditions() {
        QFETCH(QString, kunde);
        QFETCH(QString, netto);
        QFETCH(QStringList, art);
        QFETCH(QStringList, datum);
        QFETCH(QString, text);
        QFETCH(QList<int>, shown);
        GridFixture f;
        f.view.setFilterRowVisible(true);
        f.view.setHeaderFilterEnabled(true);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QVERIFY(f.view.filterBox()->isHidden());
        if (!kunde.isEmpty())
            tippen(f.view, f.kunde, kunde);
        if (!netto.isEmpty())
            tippen(f.view, f.netto, netto);
        if (!art.isEmpty())
            QVERIFY(kopfFilterAnklicken(f.view, f.art, art));
        if (!datum.isEmpty()) {
            f.view.setColumnWidth(f.datum, 120);
            QVERIFY(kopfFilterAnklicken(f.view, f.datum, datum));
        }
        QCOMPARE(f.view.filterBox()->text(), text);
        QCOMPARE(f.view.filterBox()->isVisible(), !text.isEmpty());
        QCOMPARE(f.shown(), shown);
    }

    void checkSwitchesOffAndButtonClears() {
        GridFixture f;
        f.view.setFilterRowVisible(true);
        f.view.setHeaderFilterEnabled(true);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QVERIFY(kopfFilterAnklicken(f.view, f.art, {"Angebot"}));
        GridFilterBox *box = f.view.filterBox();
        QVERIFY(box->isVisible());
        QVERIFY(box->aktivKnopf()->isChecked());

        // Off: every row again, the condition still shown to switch it on.
        QTest::mouseClick(box->aktivKnopf(), Qt::LeftButton);
        QCOMPARE(f.shown(), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(box->isVisible());
        QVERIFY(!box->aktivKnopf()->isChecked());
        QCOMPARE(box->text(), QString("[Art] = 'Angebot'"));
        QTest::mouseClick(box->aktivKnopf(), Qt::LeftButton);
        QCOMPARE(f.shown(), (QList<int>{1, 4}));

        // A condition typed while the filter is off switches it on.
        QTest::mouseClick(box->aktivKnopf(), Qt::LeftButton);
        tippen(f.view, f.kunde, "z");
        QVERIFY(box->aktivKnopf()->isChecked());
        QCOMPARE(f.shown(), QList<int>{4});

        // The button removes every condition, the filter row's text with it.
        QTest::mouseClick(box->leerenKnopf(), Qt::LeftButton);
        QCOMPARE(f.shown(), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(box->isHidden());
        QVERIFY(f.view.proxy()->headerFilter(f.art).isEmpty());
        QCOMPARE(f.view.filterRowEdit(f.kunde)->text(), QString());
    }
};

QTEST_MAIN(TstGridFilterBox)
#include "tst_gridfilterbox.moc"
