// The exact number edit: what a person can type, what it shows, what it hands on.

#include "core/Format.h"
#include "platform/ZahlEdit.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

class TestZahlEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Format::Einstellen(); }

    void tippen_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QVariant>("wert");
        QTest::newRow("price") << "12,5"
                               << "12,5" << QVariant("12.5");
        QTest::newRow("five decimals stop at four") << "1,23456"
                                                    << "1,2345" << QVariant("1.2345");
        QTest::newRow("letters are not taken") << "1a2"
                                               << "12" << QVariant("12");
        QTest::newRow("negative") << "-3,25"
                                  << "-3,25" << QVariant("-3.25");
        QTest::newRow("too many digits") << "12345678901234567"
                                         << "123456789012345" << QVariant("123456789012345");
        QTest::newRow("minus alone is empty") << "-"
                                              << "-" << QVariant();
    }
    void tippen() {
        QFETCH(QString, getippt);
        QFETCH(QString, feld);
        QFETCH(QVariant, wert);
        ZahlEdit edit(ZahlEdit::Art::Waehrung, 2, 4);
        QSignalSpy geaendert(&edit, &ZahlEdit::wertGeaendert);
        QTest::keyClicks(&edit, getippt);
        QCOMPARE(edit.text(), feld);
        QCOMPARE(edit.wert(), wert);
        QVERIFY(!geaendert.isEmpty());
    }

    // A screen reader or dictation sets the whole text through the accessibility
    // interface: that is input too. The edit showing its own value is not.
    void vomVorleser() {
        ZahlEdit edit(ZahlEdit::Art::Waehrung, 2, 4);
        QSignalSpy geaendert(&edit, &ZahlEdit::wertGeaendert);
        edit.setWert(QVariant("3.5"));
        QVERIFY(geaendert.isEmpty());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(a && a->editableTextInterface());
        a->editableTextInterface()->replaceText(0, edit.text().size(), "12,50");
        QCOMPARE(edit.wert(), QVariant("12.50"));
        QCOMPARE(geaendert.size(), 1);
    }

    void anzeige_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("dezimalen");
        QTest::addColumn<int>("skala");
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("ohneFokus");
        QTest::addColumn<QString>("mitFokus");
        const QString euro = u' ' + Format::Waehrungssymbol();
        QTest::newRow("amount") << int(ZahlEdit::Art::Waehrung) << 2 << 4 << QVariant("1234.5000")
                                << "1.234,50" + euro << "1234,50";
        QTest::newRow("amount with four places")
            << int(ZahlEdit::Art::Waehrung) << 2 << 4 << QVariant("-0.1234") << "-0,12" + euro
            << "-0,1234";
        QTest::newRow("rate") << int(ZahlEdit::Art::Prozent) << 1 << 1 << QVariant("19.0")
                              << "19,0 %"
                              << "19,0";
        QTest::newRow("quantity") << int(ZahlEdit::Art::Zahl) << 2 << 2 << QVariant("1000")
                                  << "1.000,00"
                                  << "1000,00";
        QTest::newRow("empty") << int(ZahlEdit::Art::Waehrung) << 2 << 4 << QVariant() << ""
                               << "";
    }
    void anzeige() {
        QFETCH(int, art);
        QFETCH(int, dezimalen);
        QFETCH(int, skala);
        QFETCH(QVariant, wert);
        QFETCH(QString, ohneFokus);
        QFETCH(QString, mitFokus);
        QWidget fenster;
        auto *edit = new ZahlEdit(ZahlEdit::Art(art), dezimalen, skala, 19, &fenster);
        auto *anderes = new QLineEdit(&fenster);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        anderes->setFocus();
        QTRY_VERIFY(anderes->hasFocus());
        edit->setWert(wert);
        QCOMPARE(edit->text(), ohneFokus);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), mitFokus);
        anderes->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), ohneFokus);
        QCOMPARE(edit->wert().isNull(), wert.isNull());
    }
};

QTEST_MAIN(TestZahlEdit)
#include "tst_zahledit.moc"
