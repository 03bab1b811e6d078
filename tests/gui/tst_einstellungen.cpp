// The settings dialog on a real database: captions, a save that writes only
// what changed (the structure version and snapshot stay), the close question,
// the VAT rate read by the next lookup, and a logo and text in the next PDF.

#include "../db/DbTest.h"
#include "../support/MessageRecorder.h"
#include "../support/TestDatabase.h"
#include "ModalFixture.h"
#include "PdfCheck.h"

#include "core/Datenmenge.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "output/Data_Drucken.h"
#include "platform/BildEdit.h"
#include "platform/LayoutItem.h"
#include "platform/ZahlEdit.h"
#include "records/Einstellung_Modal.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Name of the scratch database that initTestCase creates and cleanupTestCase drops.
const QString kDb = QStringLiteral("t_einstellungen");

// Writes a solid-colour JPEG of the given size and returns its path. If the save fails it returns
// an empty string, which would then be handed on as the file to open.
QString bildDatei(const QString &pfad, QSize groesse) {
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(QColor(30, 80, 160));
    return bild.save(pfad, "JPG") ? pfad : QString();
}

} // namespace

// Every test starts from the single parameter row written by init. Each dialog loads that row when
// it is constructed, so changes made through m_db after construction come from "elsewhere".
class TestEinstellungen : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    QTemporaryDir m_ordner;

    // Reads one expression from the parameter row. HighPrecision keeps numerics such as 19.6 exact
    // instead of converting them to double. A failing query returns its error text, so the
    // mismatch shows up in the QCOMPARE message.
    QVariant wert(const QString &ausdruck) {
        QSqlQuery q(m_db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec("select " + ausdruck + " from mrv_parameter") || !q.next())
            return q.lastError().text();
        return q.value(0);
    }
    // Finds a column's editor by the name "Edit_" plus the column, e.g. "Edit_Ort". Returns
    // nullptr when no such QLineEdit exists.
    static QLineEdit *feld(TForm_Einstellungen &d, const QString &spalte) {
        return d.findChild<QLineEdit *>("Edit_" + spalte);
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create(kDb);
        QVERIFY(m_db.isOpen());
        RLWL.INI = m_ordner.path() + "/";
        QVERIFY(QDir().mkpath(m_ordner.filePath("TEMP")));
        RLWL.TEMP = m_ordner.filePath("TEMP") + "/";
        RGlobal.Version = "1.0.0.1";
    }
    void cleanupTestCase() {
        // Guarded so that a run without a test server does not try to drop the database.
        if (TestDatabase::available())
            TestDatabase::drop(kDb);
    }
    void init() {
        // The row gives known values to compare against. PLZ and IBAN are read back without char
        // padding, and MRV_Version and Struktur_JSON are the values strukturBleibt must keep.
        dbtest::run(m_db, "DELETE FROM mrv_parameter");
        dbtest::run(
            m_db,
            "INSERT INTO mrv_parameter (Firma, MRV_Version, Struktur_JSON, PLZ, Ort, IBAN, "
            "MwstSatz, Vortext_RE) VALUES ('Muster Bau GmbH', '1.0.0.1', '{\"v\":1}', '12345', "
            "'Ulm', 'DE02120300000000202051', 19, 'Wir berechnen:')");
    }

    void aufbau() {
        TForm_Einstellungen d;
        // The tab is set before show, yet the dialog must open on the first tab.
        d.lg_Tabs->setCurrentIndex(2);
        d.show();
        QCOMPARE(d.windowTitle(), QString("Einstellung"));
        QCOMPARE(d.lg_Tabs->currentIndex(), 0);
        QStringList tabs;
        for (int i = 0; i < d.lg_Tabs->count(); ++i)
            tabs << d.lg_Tabs->tabText(i);
        QCOMPARE(tabs, QStringList({"Firma", "Druck", "Parameter"}));
        QStringList captions;
        for (int i = 0; i < d.lg_Tabs->count(); ++i)
            for (LayoutItem *item :
                 d.lg_Tabs->widget(i)->findChildren<LayoutItem *>(Qt::FindDirectChildrenOnly)) {
                captions << item->caption();
                QCOMPARE(item->control()->accessibleName(), item->caption());
            }
        // The captions are compared literally, in tab order.
        QCOMPARE(captions, QStringList({"Name",
                                        "Str",
                                        "PLZ",
                                        "Ort",
                                        "Telefon",
                                        "Mail",
                                        "www",
                                        "Absender",
                                        "Inhaber",
                                        "St.Nr.",
                                        "USt-ID",
                                        "Rechtsform",
                                        "HRB",
                                        "Gericht",
                                        "Bank",
                                        "IBAN",
                                        "BIC",
                                        "Logo für Report",
                                        "Vorttext für Angebot",
                                        "Nachtext für Angebot",
                                        "Vortext für Auftragsbestätigung",
                                        "Nachtext für  Auftragsbestätigung",
                                        "Vortext für Rechnung",
                                        "Nachtext für Rechnung",
                                        "MwSt. Satz"}));
        // char(n) columns without their padding.
        QCOMPARE(feld(d, "PLZ")->text(), QString("12345"));
        QCOMPARE(feld(d, "IBAN")->text(), QString("DE02120300000000202051"));
        // The rate of 19 is shown in German number format with a percent sign.
        QCOMPARE(d.Edit_MwstSatz->text(), QString("19,00 %"));
        QVERIFY(!d.BarButton_Change->isEnabled());
    }

    // Nothing changed: nothing is written, not even the same values.
    void speichernOhneAenderung() {
        MessageRecorder rec;
        // PostgreSQL's xmin changes with every write to the row, so an equal value afterwards
        // proves that no UPDATE ran.
        const QVariant vorher = wert("xmin::text");
        TForm_Einstellungen d;
        d.show();
        d.Button_OK->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(wert("xmin::text"), vorher);
    }

    void abbrechenFragt() {
        MessageRecorder rec;
        // No for the cancel button's question, Yes for the close box's.
        rec.answers = {false, true};
        TForm_Einstellungen d;
        d.show();
        tippen(feld(d, "Ort"), "Neu-Ulm");
        QCOMPARE(d.Button_Cancel->text(), QString("Abbrechen"));
        d.Button_Cancel->click();
        QVERIFY(d.isVisible());
        QCOMPARE(feld(d, "Ort")->text(), QString("Neu-Ulm"));
        d.close(); // the close box asks the same
        QVERIFY(!d.isVisible());
        QCOMPARE(rec.texts(),
                 QStringList({"Schließen ohne Speichern?", "Schließen ohne Speichern?"}));
        // After Yes, the stored Ort is still the one written by init.
        QCOMPARE(wert("Ort").toString(), QString("Ulm"));
    }

    // The start-up upgrade of another workstation records its version while the
    // dialog is open; a save of the company data, its key included, keeps it.
    void strukturBleibt() {
        MessageRecorder rec;
        TForm_Einstellungen d;
        d.show();
        // Changed after the dialog has loaded the row, as another workstation's upgrade would.
        dbtest::run(
            m_db, "UPDATE mrv_parameter SET MRV_Version = '1.0.0.2', Struktur_JSON = '{\"v\":2}'");
        tippen(feld(d, "Firma"), "Muster Bau AG");
        tippen(feld(d, "Ort"), "Neu-Ulm");
        d.Button_OK->click();
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(!d.isVisible());
        // All parts are joined into one string. The final "true" means updated_by and updated_at
        // are both still null after the save.
        QCOMPARE(wert("Firma || '|' || Ort || '|' || MRV_Version || '|' || Struktur_JSON || '|' "
                      "|| (updated_by is null and updated_at is null)")
                     .toString(),
                 QString("Muster Bau AG|Neu-Ulm|1.0.0.2|{\"v\":2}|true"));
    }

    // Another workstation saves the company data while the dialog is open: where
    // both changed a column the save is refused and the stored data shown.
    void anderswoGeaendert_data() {
        QTest::addColumn<QString>("anderswo");
        QTest::addColumn<bool>("abgelehnt");
        QTest::addColumn<QString>("gespeichert"); // PLZ and Ort afterwards
        // When both sides change Ort, the save is refused and the row keeps Ulm-Ost with PLZ
        // 12345. A PLZ change elsewhere is kept alongside the typed Ort, giving 89073|Neu-Ulm.
        QTest::newRow("derselbe Ort") << "Ort = 'Ulm-Ost'" << true << "12345|Ulm-Ost";
        QTest::newRow("eine andere PLZ") << "PLZ = '89073'" << false << "89073|Neu-Ulm";
    }
    void anderswoGeaendert() {
        QFETCH(QString, anderswo);
        QFETCH(bool, abgelehnt);
        QFETCH(QString, gespeichert);
        MessageRecorder rec;
        TForm_Einstellungen d;
        d.show();
        tippen(feld(d, "Ort"), "Neu-Ulm");
        // A separate connection, so the change is committed outside the dialog. The handle is
        // dropped before removeDatabase.
        QSqlDatabase anderer = TestDatabase::connect(kDb, "anderer");
        dbtest::run(anderer, "UPDATE mrv_parameter SET " + anderswo);
        anderer = QSqlDatabase();
        QSqlDatabase::removeDatabase("anderer");
        d.Button_OK->click();
        QCOMPARE(rec.texts(),
                 abgelehnt ? QStringList{TDatenmenge::FehlerGeaendert()} : QStringList{});
        QCOMPARE(d.isVisible(), abgelehnt);
        // rtrim removes the char padding of PLZ.
        QCOMPARE(wert("rtrim(PLZ) || '|' || Ort").toString(), gespeichert);
        if (!abgelehnt)
            return;
        // The refused save shows the stored Ort in the field. With nothing different left, Cancel
        // asks nothing, and the recorder still holds only the one box.
        QCOMPARE(feld(d, "Ort")->text(), QString("Ulm-Ost"));
        d.Button_Cancel->click(); // nothing left to ask about
        QVERIFY(!d.isVisible());
        QCOMPARE(rec.texts().size(), 1);
    }

    // The server refuses an empty company name: the error is shown, the dialog
    // stays open with the input.
    void speichernAbgelehnt() {
        MessageRecorder rec;
        rec.answers = {true};
        TForm_Einstellungen d;
        d.show();
        tippen(feld(d, "Firma"), "");
        d.Button_OK->click();
        QVERIFY(d.isVisible());
        QCOMPARE(rec.messages.size(), 1);
        // The server's refusal is shown as an error and must name the firma column.
        QCOMPARE(rec.messages[0].art, MeldungsArt::Fehler);
        QVERIFY2(rec.messages[0].text.contains("firma"), qPrintable(rec.messages[0].text));
        tippen(feld(d, "Firma"), "Muster Bau KG");
        d.Button_OK->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(wert("Firma").toString(), QString("Muster Bau KG"));
    }

    // Each text takes no more than its column holds, so the save goes through
    // instead of ending in the server's refusal that names no field.
    void laengeDerSpalte_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<int>("laenge");
        QTest::newRow("varchar") << "Ort" << 50;
        QTest::newRow("char") << "BIC" << 11;
        QTest::newRow("Firma") << "Firma" << 100;
    }
    void laengeDerSpalte() {
        QFETCH(QString, spalte);
        QFETCH(int, laenge);
        MessageRecorder rec;
        TForm_Einstellungen d;
        d.show();
        // laenge x's plus "yz"; for BIC that is 11 + 2 = 13 keys, of which the field keeps the
        // first 11.
        const QString lang = QString(laenge, u'x') + "yz";
        feld(d, spalte)->setFocus();
        feld(d, spalte)->selectAll();
        QTest::keyClicks(feld(d, spalte), lang);
        QCOMPARE(feld(d, spalte)->text(), lang.left(laenge));
        d.Button_OK->click();
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(!d.isVisible());
        // trim removes the padding of the char column before the comparison.
        QCOMPARE(wert("trim(" + spalte + ")").toString(), lang.left(laenge));
    }

    // Two decimals typed are stored rounded to one; the next lookup of the rate reads it.
    void mwstSatz() {
        MessageRecorder rec;
        TForm_Einstellungen d;
        d.show();
        d.Edit_MwstSatz->setFocus();
        d.Edit_MwstSatz->selectAll();
        // Select all followed by Backspace empties the field, so its text is just the typed
        // digits.
        QTest::keyClick(d.Edit_MwstSatz, Qt::Key_Backspace);
        QTest::keyClicks(d.Edit_MwstSatz, "19,55");
        QCOMPARE(d.Edit_MwstSatz->text(), QString("19,55"));
        d.Button_OK->click();
        QCOMPARE(rec.texts(), QStringList());
        // The VAT lookup's query, and a new order of a customer with the full rate.
        QSqlQuery q = SQL_Abfrage("SELECT MwstSatz FROM MRV_parameter");
        QVERIFY(q.next());
        // 19,55 is stored as 19.6, rounded to one decimal.
        QCOMPARE(q.value(0).toString(), QString("19.6"));
        // OVERRIDING SYSTEM VALUE fixes the customer id at 700 in its identity column. mwst 1
        // gives the customer the full rate.
        dbtest::run(m_db, "INSERT INTO kunden (lfdnr, aktiv, name, mwst) OVERRIDING SYSTEM VALUE "
                          "VALUES (700, 1, 'Meier', 1)");
        // new_Auftrag returns the new order's lfdnr. That order's MwSt_Satz must be the rate saved
        // above.
        q = SQL_Abfrage("SELECT ReturnInt FROM sp_auftrag(task => 'new_Auftrag', kunde => 700)");
        QVERIFY(q.next());
        QCOMPARE(wert("(SELECT MwSt_Satz::text FROM auftrag WHERE lfdnr = " +
                      QString::number(q.value(0).toInt()) + ")")
                     .toString(),
                 QString("19.6"));
    }

    void logoAusTextDatei() {
        MessageRecorder rec;
        const QString pfad = m_ordner.filePath("logo.png");
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // Text content behind a .png name, so only the contents can reveal that it is not an
        // image.
        datei.write("Das ist kein Bild.\n");
        datei.close();
        // The path the open dialog hands back when the logo is loaded.
        rec.openPaths = {pfad};
        TForm_Einstellungen d;
        d.show();
        d.Image_Logo->Aktion_Laden->trigger();
        QCOMPARE(rec.texts(), QStringList{"Die Datei ist kein lesbares Bild:\r\n" + pfad});
        QCOMPARE(rec.messages[0].art, MeldungsArt::Warnung);
        // After the warning, the change indicator stays off and the editor holds no image data.
        QVERIFY(!d.BarButton_Change->isEnabled());
        QVERIFY(d.Image_Logo->daten().isEmpty());
    }

    // A new logo and text are in the next PDF; the logo is stored as a PNG
    // no larger than the editor keeps; cutting it removes it.
    void naechsterDruck() {
        MessageRecorder rec;
        // A 4000×400 image is larger than the editor keeps. It comes back as 1600×160, still 10:1.
        rec.openPaths = {bildDatei(m_ordner.filePath("gross.jpg"), QSize(4000, 400))};
        {
            TForm_Einstellungen d;
            d.show();
            d.Image_Logo->Aktion_Laden->trigger();
            QVERIFY(d.BarButton_Change->isEnabled());
            auto *memo = d.findChild<QPlainTextEdit *>("Edit_Vortext_RE");
            memo->setPlainText("Für die Arbeiten am Bauvorhaben berechnen wir:");
            d.Button_OK->click();
        }
        QCOMPARE(rec.texts(), QStringList());
        const QByteArray logo = wert("Logo").toByteArray();
        // Starts with the PNG signature even though a JPEG was loaded.
        QVERIFY(logo.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(logo).size(), QSize(1600, 160));

        QSqlQuery beleg(m_db);
        // A numbered invoice to print. f_Druck_AGABRE returns the PDF's path, and an empty path
        // means the print failed.
        QVERIFY(beleg.exec("INSERT INTO auftrag (Art, R_Art, Nummer, Name, Land, Summe, Netto, "
                           "MwSt_Satz, MwSt_Wert, Brutto) VALUES ('R', 'R', 2630001, 'Erika', "
                           "'DE', 0, 0, 19, 0, 0) RETURNING lfdnr") &&
                beleg.next());
        const QString pdf = TDM_Drucken().f_Druck_AGABRE(beleg.value(0).toInt(), false);
        QVERIFY(!pdf.isEmpty());
        // simplified collapses line breaks, so a text wrapped across lines still matches.
        QVERIFY(PdfCheck::pageTexts(pdf).value(0).simplified().contains(
            "Für die Arbeiten am Bauvorhaben berechnen wir:"));
        const QString bilder = QString::fromUtf8(PdfCheck::run("pdfimages", {"-list", pdf}));
        // pdfimages -list prints each image's width and height. The regex finds 1600 followed by
        // 160.
        QVERIFY2(bilder.contains(QRegularExpression("\\b1600\\s+160\\b")), qPrintable(bilder));

        {
            TForm_Einstellungen d;
            d.show();
            QVERIFY(!d.Image_Logo->pixmap().isNull());
            d.Image_Logo->Aktion_Ausschneiden->trigger();
            // Cutting puts the full 1600×160 image on the clipboard and empties the editor.
            QCOMPARE(QApplication::clipboard()->image().size(), QSize(1600, 160));
            QVERIFY(d.Image_Logo->pixmap().isNull());
            d.Button_OK->click();
        }
        QCOMPARE(rec.texts(), QStringList());
        // The save after cutting leaves the logo column NULL.
        QVERIFY(wert("Logo").isNull());
    }
};

QTEST_MAIN(TestEinstellungen)
#include "tst_einstellungen.moc"
