// The exact number edit: what a person can type or set through the accessibility
// interface, what it refuses and says, what it shows, what it hands on.

#include "core/Format.h"
#include "platform/ZahlEdit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Tastatur.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

class TestZahlEdit : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any row; the expected texts below use Format::Waehrungssymbol().
    void initTestCase() { Format::Einstellen(); }

    // What a person types into a price, key by key: a "." groups thousands before three
    // digits and is the decimal comma anywhere else. A text is never replaced or warned
    // about while it is typed; what the column cannot hold is refused, with a word, once
    // the field is left, and the value stays what it was.
    void tippen_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("danach"); // the text once the field is left
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QStringList>("meldungen");
        // The refusal text names the largest value the column holds: 15 integer digits and 4
        // decimals.
        const QString zuGross = "„Preis“ ist zu groß: höchstens 999.999.999.999.999,9999.";
        const QString keineZahl = "„Preis“: „%1“ ist keine Zahl.";
        QTest::newRow("price") << "12,5"
                               << "12,50" << QVariant("12.5") << QStringList();
        // A dot before a single digit is the decimal comma, so 12.5 is 12,5.
        QTest::newRow("dot as decimal comma") << "12.5"
                                              << "12,50" << QVariant("12.5") << QStringList();
        // A dot before exactly three digits groups thousands, so 1.250 is 1250.
        QTest::newRow("dot groups thousands") << "1.250"
                                              << "1250,00" << QVariant("1250") << QStringList();
        QTest::newRow("grouped with comma") << "1.250,75"
                                            << "1250,75" << QVariant("1250.75") << QStringList();
        QTest::newRow("grouped millions")
            << "1.250.000,00"
            << "1250000,00" << QVariant("1250000.00") << QStringList();
        QTest::newRow("grouped billions")
            << "9.999.999.999,99"
            << "9999999999,99" << QVariant("9999999999.99") << QStringList();
        // The grouping is read, but 1 followed by 18 zeros has 19 integer digits against the 15
        // allowed, so the value stays at the 7 set before typing.
        QTest::newRow("grouped beyond the column")
            << "1.000.000.000.000.000"
            << "1.000.000.000.000.000" << QVariant("7") << QStringList{zuGross};
        // A comma with nothing after it is 1 while typing and is shown as 1,00 once the field is
        // left.
        QTest::newRow("unfinished comma") << "1,"
                                          << "1,00" << QVariant("1") << QStringList();
        // The first dot stands before one digit and so is the decimal comma; the second separator
        // then makes the text no number.
        QTest::newRow("second dot")
            << "1.2.3"
            << "1.2.3" << QVariant("7") << QStringList{keineZahl.arg("1.2.3")};
        // Five decimals exceed the four places of the column.
        QTest::newRow("five decimals") << "1,23456"
                                       << "1,23456" << QVariant("7")
                                       << QStringList{"„Preis“ hat höchstens 4 Nachkommastellen."};
        QTest::newRow("letters") << "1a2"
                                 << "1a2" << QVariant("7") << QStringList{keineZahl.arg("1a2")};
        QTest::newRow("exponent") << "1e20"
                                  << "1e20" << QVariant("7") << QStringList{keineZahl.arg("1e20")};
        QTest::newRow("negative") << "-3,25"
                                  << "-3,25" << QVariant("-3.25") << QStringList();
        // Sixteen integer digits, one more than the 15 the limit allows.
        QTest::newRow("too many digits")
            << "1234567890123456"
            << "1234567890123456" << QVariant("7") << QStringList{zuGross};
        // Rounding 999999999999999,9999 to the two shown places carries into a new digit; the
        // value itself keeps all four places.
        QTest::newRow("largest price") << "999999999999999,9999"
                                       << "1000000000000000,00" // shown with two places
                                       << QVariant("999999999999999.9999") << QStringList();
        // A lone minus sign counts as an empty field: null value and empty text.
        QTest::newRow("minus alone is empty") << "-"
                                              << "" << QVariant() << QStringList();
    }
    void tippen() {
        QFETCH(QString, getippt);
        QFETCH(QString, danach);
        QFETCH(QVariant, wert);
        QFETCH(QStringList, meldungen);
        MessageRecorder boxen;
        QWidget fenster;
        // The value 7 set below lets the refused rows show the value left unchanged.
        auto *edit = new ZahlEdit(ZahlEdit::Art::Waehrung, 2, 4, 19, &fenster);
        edit->setAccessibleName("Preis");
        // A second edit gives Tab a target, so the field can be left and its leave-check can run.
        auto *naechstes = new QLineEdit(&fenster);
        naechstes->move(0, 40);
        edit->setWert(QVariant("7"));
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QSignalSpy geaendert(edit, &ZahlEdit::wertGeaendert);
        ueberschreiben(edit, getippt);
        QCoreApplication::processEvents();
        // While typing, nothing is rewritten or warned about, and wertGeaendert has fired at least
        // once. The value already equals wert, which for a refused text is still 7.
        QCOMPARE(edit->text(), getippt);
        QVERIFY(boxen.texts().isEmpty());
        QVERIFY(!geaendert.isEmpty());
        QCOMPARE(edit->wert(), wert);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(naechstes->hasFocus());
        // QTRY because the box may come only after the focus change is processed; an accepted row
        // must show an empty list.
        QTRY_COMPARE(boxen.texts(), meldungen);
        // The display form groups thousands and appends a space and the currency symbol, so both
        // sides drop them. For example, "1.250,00" with its symbol and the expected "1250,00" both
        // compare as "1250,00", and a refused "1.2.3" compares as "123".
        QCOMPARE(edit->text().remove(" " + Format::Waehrungssymbol()).remove(u'.'),
                 QString(danach).remove(u'.'));
        // Leaving changes no value: a refused text leaves 7, and an accepted one keeps what typing
        // set.
        QCOMPARE(edit->wert(), wert);
    }

    // Backspace takes back what the column refuses; the value follows the text again.
    void zuruecknehmen() {
        MessageRecorder boxen;
        QWidget fenster;
        // A percent field with one decimal place and no starting value.
        auto *edit = new ZahlEdit(ZahlEdit::Art::Prozent, 1, 1, 5, &fenster);
        edit->setAccessibleName("Rabatt (%)");
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, "3,75");
        // 3,75 has two decimals where one is allowed, so the value stays null and fehler() holds
        // the refusal without any box being shown.
        QVERIFY(edit->wert().isNull());
        QCOMPARE(edit->fehler(), QString("„Rabatt (%)“ hat höchstens 1 Nachkommastelle."));
        // Backspace leaves 3,7, which the column holds, so the value follows as 3.7 and the error
        // is cleared.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->wert(), QVariant("3.7"));
        QVERIFY(edit->fehler().isEmpty());
        // pruefen() accepts, and no box has appeared at any point.
        QVERIFY(edit->pruefen());
        QCoreApplication::processEvents();
        QVERIFY(boxen.texts().isEmpty());
    }

    // The owner's check refuses a value the column holds but the owner cannot take.
    void pruefungDesBesitzers() {
        MessageRecorder boxen;
        ZahlEdit edit(ZahlEdit::Art::Zahl, 2, 2, 10);
        // The owner's check returns an empty string to accept and a text to refuse; here anything
        // above 100 is refused.
        edit.setPruefung([](const Dezimal &d) {
            return d > Dezimal::ausGanzzahl(100) ? QString("zu viel") : QString();
        });
        // The edit is never shown; 1000 fits the column but fails the owner's check, so the text
        // stays and the value is null.
        QTest::keyClicks(&edit, "1000");
        QCOMPARE(edit.text(), QString("1000"));
        QVERIFY(edit.wert().isNull());
        // pruefen() refuses and shows the check's own text as its message.
        QVERIFY(!edit.pruefen());
        QCOMPARE(boxen.texts(), QStringList{"zu viel"});
    }

    // A screen reader or dictation sets the whole text through the accessibility
    // interface: that is input too, judged like typing when the field is left, also
    // while the edit shows its display form ("3,50 €"). The edit showing its own value
    // is no input.
    void vomVorleser_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QStringList>("meldungen");
        QTest::newRow("a price") << "12,50" << QVariant("12.50") << QStringList();
        QTest::newRow("letters") << "abc" << QVariant("3.5")
                                 << QStringList{"„Preis“: „abc“ ist keine Zahl."};
        QTest::newRow("exponent") << "1e20" << QVariant("3.5")
                                  << QStringList{"„Preis“: „1e20“ ist keine Zahl."};
        QTest::newRow("too large")
            << "10000000000000000" << QVariant("3.5")
            << QStringList{"„Preis“ ist zu groß: höchstens 999.999.999.999.999,9999."};
    }
    void vomVorleser() {
        QFETCH(QString, text);
        QFETCH(QVariant, wert);
        QFETCH(QStringList, meldungen);
        MessageRecorder boxen;
        QWidget fenster;
        auto *edit = new ZahlEdit(ZahlEdit::Art::Waehrung, 2, 4, 19, &fenster);
        edit->setAccessibleName("Preis");
        auto *anderes = new QLineEdit(&fenster);
        anderes->move(0, 40);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QSignalSpy geaendert(edit, &ZahlEdit::wertGeaendert);
        // Set after the spy exists: a value set by code emits no wertGeaendert.
        edit->setWert(QVariant("3.5"));
        QVERIFY(geaendert.isEmpty());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(a && a->editableTextInterface());
        // Replaces the whole shown text, here the display form of 3,5 with its currency symbol,
        // the way assistive software would.
        a->editableTextInterface()->replaceText(0, edit->text().size(), text);
        QCOMPARE(edit->wert(), wert);
        // Only an accepted text emits wertGeaendert; a refused one leaves 3.5 and no signal.
        QCOMPARE(geaendert.size(), meldungen.isEmpty() ? 1 : 0);
        // Focus in and then out again is the leave that judges the text and shows any refusal.
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        anderes->setFocus();
        QTRY_VERIFY(anderes->hasFocus());
        QTRY_COMPARE(boxen.texts(), meldungen);
        QCOMPARE(edit->wert(), wert);
    }

    // A shown amount is passed by Tab and keeps its currency sign when clicked.
    void nurLesen() {
        QWidget fenster;
        auto *davor = new QLineEdit(&fenster);
        auto *betrag = new ZahlEdit(ZahlEdit::Art::Waehrung, 2, 4, 19, &fenster);
        auto *danach = new QLineEdit(&fenster);
        betrag->setReadOnly(true);
        betrag->setWert(QVariant("10"));
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        davor->setFocus();
        QTRY_VERIFY(davor->hasFocus());
        // Tab from the field before skips the read-only amount.
        QTest::keyClick(davor, Qt::Key_Tab);
        QTRY_VERIFY(danach->hasFocus());
        // A click still gives it focus, but the text stays the display form with the symbol, not
        // the plain form an editable field shows under focus.
        QTest::mouseClick(betrag, Qt::LeftButton);
        QTRY_VERIFY(betrag->hasFocus());
        QCOMPARE(betrag->text(), betrag->anzeige(Dezimal::ausGanzzahl(10)));
        QVERIFY(betrag->text().endsWith(Format::Waehrungssymbol()));
    }

    void anzeige_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("dezimalen");
        QTest::addColumn<int>("skala");
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("ohneFokus");
        QTest::addColumn<QString>("mitFokus");
        // A space plus the currency symbol, appended to amounts shown without focus.
        const QString euro = u' ' + Format::Waehrungssymbol();
        QTest::newRow("amount") << int(ZahlEdit::Art::Waehrung) << 2 << 4 << QVariant("1234.5000")
                                << "1.234,50" + euro << "1234,50";
        // Without focus two places are shown (-0,12); under focus the stored four places come back
        // (-0,1234).
        QTest::newRow("amount with four places")
            << int(ZahlEdit::Art::Waehrung) << 2 << 4 << QVariant("-0.1234") << "-0,12" + euro
            << "-0,1234";
        // Percent appends " %" without focus and shows the bare number under focus.
        QTest::newRow("rate") << int(ZahlEdit::Art::Prozent) << 1 << 1 << QVariant("19.0")
                              << "19,0 %"
                              << "19,0";
        // Plain numbers group thousands only while unfocused.
        QTest::newRow("quantity") << int(ZahlEdit::Art::Zahl) << 2 << 2 << QVariant("1000")
                                  << "1.000,00"
                                  << "1000,00";
        // No value shows an empty text in both states.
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
        // Focus is moved away first, so setWert happens while the edit is unfocused.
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
        // The trip through focus leaves a null value null and a set value set.
        QCOMPARE(edit->wert().isNull(), wert.isNull());
    }
};

QTEST_MAIN(TestZahlEdit)
#include "tst_zahledit.moc"
