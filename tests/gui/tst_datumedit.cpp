// The date edit as a person types into it: what is typed is what it holds, an
// incomplete or impossible date is refused once the field is left, and today
// comes only from the calendar's button.

#include "platform/DatumEdit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Tastatur.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each test builds a bare window holding the DatumEdit and a second widget. Focus can then leave
// the field by Tab or click, which is when the field judges what was typed.
class TestDatumEdit : public QObject {
    Q_OBJECT

    static QVariant tag(int j, int m, int t) { return QDate(j, m, t); }

private slots:
    // Select all, Backspace, then the date digit by digit, then Tab to the next field.
    void tippen_data() {
        QTest::addColumn<QVariant>("vorher");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("danach"); // the text once the field is left
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QStringList>("boxen");
        // The value set before typing. A refused text leaves it in place; for example,
        // "31.02.2026" keeps the 10 January value.
        const QVariant alt = tag(2026, 1, 10);
        // Both box texts quote the accessible name. ungueltig covers a full TT.MM.JJJJ that is no
        // real date; unvollstaendig covers text that is not a full date.
        const QString ungueltig = "„R-Datum“: „%1“ ist kein gültiges Datum.";
        const QString unvollstaendig = "„R-Datum“: „%1“ ist kein vollständiges Datum (TT.MM.JJJJ).";
        QTest::newRow("over a date") << alt << "05.03.2027"
                                     << "05.03.2027" << tag(2027, 3, 5) << QStringList();
        QTest::newRow("into an empty field") << QVariant() << "05.03.2027"
                                             << "05.03.2027" << tag(2027, 3, 5) << QStringList();
        // Single-digit day and month are padded to two digits once the field is left.
        QTest::newRow("short form") << alt << "5.3.2027"
                                    << "05.03.2027" << tag(2027, 3, 5) << QStringList();
        QTest::newRow("year one") << alt << "01.01.0001"
                                  << "01.01.0001" << tag(1, 1, 1) << QStringList();
        // An empty field is accepted and clears the value to null, without a box.
        QTest::newRow("cleared") << alt << ""
                                 << "" << QVariant() << QStringList();
        QTest::newRow("31 February")
            << alt << "31.02.2026"
            << "31.02.2026" << alt << QStringList{ungueltig.arg("31.02.2026")};
        QTest::newRow("zeros") << alt << "00.00.0000"
                               << "00.00.0000" << alt << QStringList{ungueltig.arg("00.00.0000")};
        // Starting from an empty field, the refused text leaves the value null.
        QTest::newRow("month 13") << QVariant() << "01.13.2026"
                                  << "01.13.2026" << QVariant()
                                  << QStringList{ungueltig.arg("01.13.2026")};
        QTest::newRow("year cut short")
            << alt << "05.03.202"
            << "05.03.202" << alt << QStringList{unvollstaendig.arg("05.03.202")};
        QTest::newRow("day and month only")
            << alt << "05.03"
            << "05.03" << alt << QStringList{unvollstaendig.arg("05.03")};
        QTest::newRow("a word") << alt << "morgen"
                                << "morgen" << alt << QStringList{unvollstaendig.arg("morgen")};
    }
    void tippen() {
        QFETCH(QVariant, vorher);
        QFETCH(QString, getippt);
        QFETCH(QString, danach);
        QFETCH(QVariant, wert);
        QFETCH(QStringList, boxen);
        MessageRecorder meldungen;
        QWidget fenster;
        auto *datum = new DatumEdit(&fenster);
        // This name is the "R-Datum" quoted in the expected box texts.
        datum->setAccessibleName("R-Datum");
        datum->Grundeinstellung();
        auto *naechstes = new QLineEdit(&fenster);
        // Moved below the date field so the two do not overlap. It is the target of the Tab.
        naechstes->move(0, 40);
        datum->setWert(vorher);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        datum->setFocus();
        QTRY_VERIFY(datum->hasFocus());
        // Created after setWert, so only signals caused by typing are counted.
        QSignalSpy geaendert(datum, &DatumEdit::wertGeaendert);
        // Per the row comment: select all, Backspace, then the text one key at a time.
        ueberschreiben(datum, getippt);
        QCoreApplication::processEvents();
        // While typing: the person's text, no box, and never a date nobody typed.
        QCOMPARE(datum->text(), getippt);
        QVERIFY(meldungen.texts().isEmpty());
        // Any wertGeaendert emitted while typing must carry null, the old value or the row's final
        // value, never a date parsed from a half-typed text.
        for (const QList<QVariant> &signal : std::as_const(geaendert))
            QVERIFY2(signal.first().isNull() || signal.first() == vorher || signal.first() == wert,
                     qPrintable(signal.first().toString()));
        // Leaving the field triggers the check. QTRY waits because the box follows the focus
        // change.
        QTest::keyClick(datum, Qt::Key_Tab);
        QTRY_VERIFY(naechstes->hasFocus());
        QTRY_COMPARE(meldungen.texts(), boxen);
        QCOMPARE(datum->text(), danach);
        QCOMPARE(datum->wert(), wert);
        // fehler() is non-empty in exactly the rows that showed a box.
        QCOMPARE(datum->fehler().isEmpty(), boxen.isEmpty());
    }

    // Today only from the calendar's "Heute"; a refused text is said once, by the save
    // that asks, and the field gets the focus back.
    void heuteUndSpeichern() {
        MessageRecorder meldungen;
        QWidget fenster;
        auto *datum = new DatumEdit(&fenster);
        datum->setAccessibleName("L-Datum");
        datum->Grundeinstellung();
        // Clicking the button takes the focus away from the date field, as a save would.
        auto *knopf = new QPushButton("Speichern", &fenster);
        knopf->move(0, 40);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        datum->setFocus();
        QTRY_VERIFY(datum->hasFocus());
        // A single digit holds as text while the value stays null.
        QTest::keyClicks(datum, "1");
        QCOMPARE(datum->text(), QString("1"));
        QVERIFY(datum->wert().isNull());
        QTest::mouseClick(knopf, Qt::LeftButton);
        // pruefen is the save's check. It fails, and the single expected box shows that leaving
        // the field did not add a second one.
        QVERIFY(!datum->pruefen());
        QTRY_VERIFY(datum->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(meldungen.texts(),
                 QStringList{"„L-Datum“: „1“ ist kein vollständiges Datum (TT.MM.JJJJ)."});
        QCOMPARE(datum->text(), QString("1"));

        // The calendar's "Heute" button is found by its caption among the calendar widget's
        // children.
        QPushButton *heute = nullptr;
        for (QPushButton *b : datum->calendarWidget()->findChildren<QPushButton *>())
            if (b->text() == "Heute")
                heute = b;
        QVERIFY(heute);
        heute->click();
        // Only the button sets today's date; afterwards the check passes and the refused "1" is
        // gone.
        QCOMPARE(datum->wert(), QVariant(QDate::currentDate()));
        QVERIFY(datum->pruefen());
    }
};

QTEST_MAIN(TestDatumEdit)
#include "tst_datumedit.moc"
