// The print data module against a real server: the PDF export into TEMP, its
// file names, development mode, the draft preview, and the error paths.

#include "core/Global.h"
#include "output/Data_Drucken.h"
#include "platform/ReportPreview.h"
#include "tests/gui/PdfCheck.h"
#include "tests/gui/ReportFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs the print data module TDM_Drucken against a real test database with the folders TEMP and
// INI placed under a temporary home. init recreates both folders empty before every test, empties
// auftrag and auftrag_posi, and leaves one mrv_parameter row. cleanup checks every PDF left in
// TEMP, plus the draft export in the home folder, with PdfCheck. The private helpers insert
// documents and positions, or build a final invoice through server procedures, then each test
// prints with f_Druck_AGABRE and checks the returned path, the messages recorded by
// MessageRecorder, and the file itself. whenModal and FortschrittZeuge observe dialogs that block
// or flash by while printing runs.
const QString kDb = QStringLiteral("t_pdf_drucken");

// Runs `check` on the modal dialog once it is shown, then closes it.
void whenModal(std::function<void(QWidget *)> check) {
    // Polls every 20 ms; once a visible modal widget is found, the timer stops and deletes itself,
    // so check runs once per call.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // check runs while the dialog is still open and only afterwards is the dialog closed, so
        // check may trigger actions inside it.
        check(modal);
        modal->close();
    });
    timer->start(20);
}

// What the progress dialog of a PDF export shows while it is open.
class FortschrittZeuge : public QObject {
public:
    // The filter is installed on the application, so it sees events for every object, including a
    // progress dialog created and destroyed inside the call under test.
    FortschrittZeuge() { qApp->installEventFilter(this); }
    ~FortschrittZeuge() override { qApp->removeEventFilter(this); }
    // Records the maximum and each label text only once, in the order they first appear, while a
    // progress dialog is visible; returning false lets every event through unchanged.
    bool eventFilter(QObject *objekt, QEvent *) override {
        if (auto *d = qobject_cast<QProgressDialog *>(objekt); d && d->isVisible()) {
            maximum = d->maximum();
            if (!texte.contains(d->labelText()))
                texte << d->labelText();
        }
        return false;
    }
    // Stays -1 if no visible progress dialog was ever seen.
    int maximum = -1;
    QStringList texte;
};

} // namespace

class TestPdfDrucken : public QObject {
    Q_OBJECT

    QSqlDatabase db;
    QTemporaryDir m_home;

    // With bound values the text is prepared and the values bound in order; without them it runs
    // directly.
    void sql(const QString &text, const QVariantList &werte = {}) {
        QSqlQuery q(db);
        bool ok = true;
        if (werte.isEmpty()) {
            ok = q.exec(text); // the server cannot prepare TRUNCATE or ALTER
        } else {
            ok = q.prepare(text);
            for (const QVariant &wert : werte)
                q.addBindValue(wert);
            ok = ok && q.exec();
        }
        QVERIFY2(ok, qPrintable(text + ": " + q.lastError().text()));
    }

    // A document of kind `art` with `positionen` positions; returns its lfdnr.
    int beleg(const QString &art, int nummer, int positionen) {
        // An int-returning helper cannot use QVERIFY, which returns void, so failures below end
        // the run with qFatal.
        QSqlQuery q(db);
        q.prepare("INSERT INTO auftrag (Art, R_Art, Nummer, Name, Str, PLZ, Ort, Land, Summe,"
                  " Netto, MwSt_Satz, MwSt_Wert, Brutto) VALUES (?, ?, ?, 'Erika Mustermann',"
                  " 'Lindenweg 7', '54321', 'Beispielhausen', 'DE', 600, 600, 19, 114, 714)"
                  " RETURNING lfdnr");
        q.addBindValue(art);
        // R_Art is set to "R" only for an invoice, and stays NULL for every other kind.
        q.addBindValue(art == "R" ? QVariant("R") : QVariant());
        q.addBindValue(nummer);
        if (!q.exec() || !q.next())
            qFatal("%s", qPrintable(q.lastError().text()));
        const int id = q.value(0).toInt();
        // Each position has quantity 2 at 300 with a total of 600, and positions are numbered from
        // 1.
        for (int nr = 1; nr <= positionen; ++nr)
            sql("INSERT INTO auftrag_posi (AUFLFDNR, PosNr, Einheit, Menge, Preis, gPreis,"
                " Bezeichnung) VALUES (?, ?, 'Stk', 2, 300, 600, ?)",
                {id, nr, QString("Leistung %1").arg(nr)});
        return id;
    }

    int zahl(const QString &text, const QVariantList &werte) {
        QSqlQuery q(db);
        q.prepare(text);
        for (const QVariant &wert : werte)
            q.addBindValue(wert);
        if (!q.exec() || !q.next())
            qFatal("%s: %s", qPrintable(text), qPrintable(q.lastError().text()));
        return q.value(0).toInt();
    }

    // A final invoice of 6.278,87 € of an order, computed by the server, after a
    // special invoice of 5.000,00 € net when `anzahlung` is set; optionally its
    // correction. Returns the document to print.
    int schlussrechnung(bool anzahlung, int rabattSatz, bool korrektur) {
        // The order the invoices refer to through AUFLFDNR.
        const int auftrag = zahl("INSERT INTO auftrag (Art, Nummer, Name, MwSt_Satz)"
                                 " VALUES ('A', 2620001, 'Erika Mustermann', 19) RETURNING lfdnr",
                                 {});
        // Status 4 and R_Art 'S' for an invoice of 5000 net plus 950 VAT, 5950 gross, linked to
        // the same order.
        if (anzahlung)
            sql("INSERT INTO auftrag (Art, R_Art, Status, Nummer, AUFLFDNR, Summe, Netto,"
                " MwSt_Satz, MwSt_Wert, Brutto) VALUES ('R', 'S', 4, 2630001, ?, 5000, 5000, 19,"
                " 950, 5950)",
                {auftrag});
        // Status 1 is the draft state in which the server recalculates, as the comment below says.
        const int id =
            zahl("INSERT INTO auftrag (Art, R_Art, Status, Nummer, AUFLFDNR, Name, Str,"
                 " PLZ, Ort, Land, R_Datum, Rabatt_Satz, MwSt, MwSt_Satz) VALUES ('R', 'R',"
                 " 1, 2630002, ?, 'Erika Mustermann', 'Lindenweg 7', '54321',"
                 " 'Beispielhausen', 'DE', '2026-03-01', ?, 1, 19) RETURNING lfdnr",
                 {auftrag, rabattSatz});
        sql("INSERT INTO auftrag_posi (AUFLFDNR, PosNr, Einheit, Menge, Preis, Bezeichnung)"
            " VALUES (?, 1, 'psch', 1, 6278.87, 'Rohbau')",
            {id});
        // Computed while a draft: the server recalculates no created invoice.
        zahl("SELECT returnint FROM sp_auftrag(task => 'Auftrag_berechnen', auflfdnr => ?)", {id});
        // Set to 4 only after the calculation, so it is printed as a created invoice.
        sql("UPDATE auftrag SET Status = 4 WHERE lfdnr = ?", {id});
        if (!korrektur)
            return id;
        // Returns the id of the correction the server creates, not the id of the invoice.
        return zahl("SELECT returnint FROM sp_rechnung(task => 'Rechnung_Korrektur', relfdnr => ?,"
                    " codeid => 1)",
                    {id});
    }

    QStringList pdfsInTemp() const {
        // Also lists names with a suffix after .pdf, and folders, so a leftover partial file or a
        // folder in TEMP also shows up.
        return QDir(RLWL.TEMP).entryList({"*.pdf", "*.pdf.*"},
                                         QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        db = TestDatabase::create(kDb);
        QVERIFY(db.isOpen());
        RGlobal.Version = "9.8.7.6";
    }
    void cleanupTestCase() {
        if (TestDatabase::available())
            TestDatabase::drop(kDb);
    }

    void init() {
        // Every test starts in normal mode; compressionFollowsDevelopmentMode turns development
        // mode on for one row only.
        RGlobal.DevelopmentMode = false;
        QDir(m_home.filePath("TEMP")).removeRecursively();
        QVERIFY(QDir().mkpath(m_home.filePath("TEMP")));
        RLWL.TEMP = m_home.filePath("TEMP") + "/";
        // The user's own folder, with the export folder remembered in its Haupt.ini.
        QDir(m_home.filePath("INI")).removeRecursively();
        QVERIFY(QDir().mkpath(m_home.filePath("INI")));
        RLWL.INI = m_home.filePath("INI") + "/";
        // RESTART IDENTITY makes lfdnr start again in each test, and noDocumentNoFile relies on
        // the tables being empty.
        sql("TRUNCATE auftrag, auftrag_posi RESTART IDENTITY");
        sql("DELETE FROM mrv_parameter");
        // Exactly one parameter row, with company texts and the fixture logo, that the printed
        // documents read.
        sql("INSERT INTO mrv_parameter (Firma, Absender, Vortext_RE, Logo)"
            " VALUES ('Muster Bau GmbH', 'Muster Bau GmbH, Musterstadt', 'Wir berechnen:', ?)",
            {ReportFixture::logo()});
    }

    // Every file a test wrote passes qpdf's check and PDF/A's stream syntax.
    void cleanup() {
        QStringList files;
        for (const QFileInfo &file : QDir(RLWL.TEMP).entryInfoList({"*.pdf"}, QDir::Files))
            files << file.filePath();
        // draftShowsPreviewOnly exports outside TEMP, into the home folder.
        if (QFile::exists(m_home.filePath("Entwurf.pdf")))
            files << m_home.filePath("Entwurf.pdf");
        for (const QString &file : files) {
            const QString fault = PdfCheck::syntaxFault(file);
            QVERIFY2(fault.isEmpty(), qPrintable(file + ": " + fault));
        }
    }

    void exportWritesPdfA() {
        MessageRecorder recorder;
        const int id = beleg("R", 2630003, 45);
        TDM_Drucken drucken;
        const QString pfad = drucken.f_Druck_AGABRE(id, false);
        // An invoice, kind R, gets the name Rechnung_ followed by its number, inside TEMP.
        QCOMPARE(pfad, RLWL.TEMP + "Rechnung_2630003.pdf");
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(PdfCheck::info(pfad, "PDF version"), QString("1.7"));
        QCOMPARE(PdfCheck::info(pfad, "Producer"), QString("Merovin 9.8.7.6"));
        const QStringList pages = PdfCheck::pageTexts(pfad);
        // With 45 positions there must be at least two pages; the page count is read from the file
        // and not fixed.
        QVERIFY(pages.size() >= 2);
        const QStringList page2 = PdfCheck::nonEmptyLines(pages[1]);
        QCOMPARE(page2.mid(0, 2),
                 QStringList({"Rechnung: 2630003", QString("Seite 2 von %1").arg(pages.size())}));
        // simplified joins the page into one line with single spaces, so the check does not depend
        // on line breaks.
        const QString page1 = pages[0].simplified();
        QVERIFY(page1.contains("Nummer: 2630003"));
        QVERIFY(page1.contains(QString("Seite 1 von %1").arg(pages.size())));
        // Exactly one file is written, with no leftover temporary file.
        QCOMPARE(pdfsInTemp(), QStringList{"Rechnung_2630003.pdf"});
    }

    void compressionFollowsDevelopmentMode_data() {
        QTest::addColumn<bool>("development");
        QTest::newRow("normal") << false;
        QTest::newRow("development") << true;
    }

    void compressionFollowsDevelopmentMode() {
        QFETCH(bool, development);
        RGlobal.DevelopmentMode = development;
        const int id = beleg("Q", 2610001, 3);
        const QString pfad = TDM_Drucken().f_Druck_AGABRE(id, false);
        QCOMPARE(pfad, RLWL.TEMP + "Angebot_2610001.pdf");
        const QJsonObject all = PdfCheck::objects(pfad);
        int streams = 0;
        for (const QJsonValue &object : all) {
            const QJsonObject dict = PdfCheck::streamDict(object);
            // Images and the XMP metadata are skipped, because their filters do not depend on the
            // mode.
            if (dict.isEmpty() || dict.value("/Subtype") == "/Image" ||
                dict.value("/Type") == "/Metadata")
                continue;
            ++streams;
            // Every other stream is compressed exactly when development mode is off.
            QCOMPARE(dict.contains("/Filter"), !development);
        }
        QVERIFY(streams > 0);
    }

    // Writing shows its progress, page by page.
    void progressWhileWriting() {
        FortschrittZeuge zeuge;
        const int id = beleg("Q", 2610009, 45);
        QVERIFY(!TDM_Drucken().f_Druck_AGABRE(id, false).isEmpty());
        // At least one page plus the finishing step.
        QVERIFY(zeuge.maximum > 2);
        // A maximum of 4 means 3 pages, so the label expected is "Seite 3 von 3".
        const int seiten = zeuge.maximum - 1; // one step for finishing the file
        QVERIFY2(
            zeuge.texte.contains(QString("PDF-Datei wird erstellt: Seite %1 von %1").arg(seiten)),
            qPrintable(zeuge.texte.join("; ")));
    }

    // The same document again replaces its file; a name that cannot be freed
    // gets "_1" before ".pdf".
    void fileNames() {
        MessageRecorder recorder;
        const int id = beleg("A", 2610002, 2);
        TDM_Drucken drucken;
        const QString erster = drucken.f_Druck_AGABRE(id, false);
        QCOMPARE(erster, RLWL.TEMP + "AB_2610002.pdf");
        // Cut to 10 bytes, so a larger file after the second print proves it was written anew and
        // not left as it was.
        QVERIFY(QFile::resize(erster, 10));
        QCOMPARE(drucken.f_Druck_AGABRE(id, false), erster);
        QVERIFY(QFileInfo(erster).size() > 10);
        QCOMPARE(pdfsInTemp(), QStringList{"AB_2610002.pdf"});

        // Stands in for a file a viewer keeps open: it cannot be removed.
        QVERIFY(QFile::remove(erster));
        // A non-empty folder under the same name cannot be removed as a file, so the next print
        // must choose another name.
        QVERIFY(QDir().mkpath(erster + "/belegt"));
        QCOMPARE(drucken.f_Druck_AGABRE(id, false), RLWL.TEMP + "AB_2610002_1.pdf");
        QCOMPARE(recorder.texts(), QStringList());
    }

    void draftShowsPreviewOnly() {
        MessageRecorder recorder;
        const QString exportiert = m_home.filePath("Entwurf.pdf");
        recorder.savePaths = {exportiert};
        // Number 0, then set to NULL below, makes the document a draft, which only opens the
        // preview.
        const int id = beleg("R", 0, 80);
        sql("UPDATE auftrag SET Nummer = NULL WHERE lfdnr = ?", {id});
        int seiten = 0;
        bool druckDialog = false;
        // Registered before printing starts, so the timer is already running when the preview
        // opens inside f_Druck_AGABRE.
        whenModal([&](QWidget *modal) {
            auto *vorschau = qobject_cast<ReportPreview *>(modal);
            QVERIFY(vorschau);
            QVERIFY(vorschau->windowState() & Qt::WindowMaximized);
            seiten = vorschau->thumbnails()->count();
            QVERIFY(vorschau->thumbnails()->isVisible());
            QCOMPARE(vorschau->view()->zoomMode(), QPrintPreviewWidget::FitInView);
            QVERIFY(vorschau->printAction()->isVisible());
            QVERIFY(vorschau->exportAction()->isVisible());
            // While the preview is open, nothing has been written to TEMP.
            QCOMPARE(pdfsInTemp(), QStringList());
            vorschau->exportAction()->trigger();
            // Printing asks for the printer first; cancelled, it prints nothing.
            whenModal([&](QWidget *dialog) { druckDialog = qobject_cast<QPrintDialog *>(dialog); });
            vorschau->printAction()->trigger();
        });
        // A draft returns no path; everything the preview did is checked after it closes.
        QCOMPARE(TDM_Drucken().f_Druck_AGABRE(id, true), QString());
        QVERIFY(seiten > 1);
        QVERIFY(druckDialog);
        QCOMPARE(pdfsInTemp(), QStringList());
        QCOMPARE(recorder.texts(), QStringList());
        // Exported on request only, to the chosen file, with the draft's title.
        QCOMPARE(PdfCheck::info(exportiert, "Pages"), QString::number(seiten));
        // Page 2 of the exported file starts with the draft's title and the number 0.
        QVERIFY(PdfCheck::nonEmptyLines(PdfCheck::pageTexts(exportiert).value(1))
                    .startsWith("RE-Entwurf: 0"));
    }

    // The preview's export proposes the user's documents folder, then the folder
    // of the user's last export, remembered in the user's Haupt.ini; never the
    // program's TEMP, which goes with the program, nor a folder that is gone.
    void exportOrdner() {
        const int id = beleg("R", 0, 1);
        sql("UPDATE auftrag SET Nummer = NULL WHERE lfdnr = ?", {id});
        const QString dokumente =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QTemporaryDir ziel;
        const QString weg = m_home.filePath("weg");
        QVERIFY(QDir().mkpath(weg));
        MessageRecorder recorder;
        // One answer for each of the four save dialogs, in order: a temporary folder, TEMP, a
        // folder removed after its use, and an empty answer.
        recorder.savePaths = {ziel.filePath("eins.pdf"), RLWL.TEMP + "zwei.pdf", weg + "/drei.pdf",
                              QString()};
        for (int i = 0; i < 4; ++i) {
            whenModal([](QWidget *modal) {
                qobject_cast<ReportPreview *>(modal)->exportAction()->trigger();
            });
            QCOMPARE(TDM_Drucken().f_Druck_AGABRE(id, true), QString());
            // After the third round the chosen folder is removed, so the fourth round's proposal
            // must fall back.
            if (i == 2)
                QVERIFY(QDir(weg).removeRecursively());
        }
        QCOMPARE(recorder.texts(), QStringList());
        QVERIFY(QFileInfo::exists(ziel.filePath("eins.pdf")));
        QStringList ordner;
        for (const auto &[folder, name] : std::as_const(recorder.saveProposals)) {
            ordner << folder;
            QVERIFY2(name.endsWith(".pdf"), qPrintable(name));
        }
        // Rounds 1 to 4 propose: documents, because nothing is remembered; ziel, from round 1;
        // ziel again, because the TEMP chosen in round 2 is not remembered; documents, because the
        // folder from round 3 is gone.
        QCOMPARE(ordner, (QStringList{dokumente, ziel.path(), ziel.path(), dokumente}));
    }

    // The sum block as the PDF shows it: every line down to the net adds up to
    // the net, and the net with the VAT to the total, to the cent.
    void sumsAddUp_data() {
        QTest::addColumn<bool>("anzahlung");
        QTest::addColumn<int>("rabattSatz");
        QTest::addColumn<bool>("korrektur");
        QTest::addColumn<QStringList>("zeilen");
        QTest::addColumn<QString>("gesamt");
        const QString abzug = "abzgl. Abschlagszahlungen";
        // The expected labels in order, and the total as printed.
        QTest::newRow("down payment")
            << true << 0 << false
            << QStringList{"Summe", abzug, "Netto", "zzgl. MwSt. 19,00 %", "Gesamtbetrag"}
            << "1.521,86 €";
        QTest::newRow("discount and down payment")
            << true << 10 << false << QStringList{"Summe", "Rabatt 10,00 %",      abzug,
                                                  "Netto", "zzgl. MwSt. 19,00 %", "Gesamtbetrag"}
            << "774,67 €";
        // The correction prints the discount as a surcharge and the total as negative.
        QTest::newRow("correction of discount and down payment")
            << true << 10 << true << QStringList{"Summe", "Zuschlag 10,00 %",    abzug,
                                                 "Netto", "zzgl. MwSt. 19,00 %", "Gesamtbetrag"}
            << "-774,67 €";
        QTest::newRow("discount, no down payment")
            << false << 10 << false
            << QStringList{"Summe", "Rabatt 10,00 %", "Netto", "zzgl. MwSt. 19,00 %",
                           "Gesamtbetrag"}
            << "6.724,67 €";
    }

    void sumsAddUp() {
        QFETCH(bool, anzahlung);
        QFETCH(int, rabattSatz);
        QFETCH(bool, korrektur);
        QFETCH(QStringList, zeilen);
        QFETCH(QString, gesamt);
        const QString pfad =
            TDM_Drucken().f_Druck_AGABRE(schlussrechnung(anzahlung, rabattSatz, korrektur), false);
        QVERIFY(!pfad.isEmpty());
        // Matches a label and an amount with optional minus, dots as thousands separators and two
        // decimals, e.g. "Gesamtbetrag 1.521,86 €".
        const QRegularExpression summenZeile("^(Summe|(?:Rabatt|Zuschlag|zzgl\\. MwSt\\.) [\\d,]+ "
                                             "%|abzgl\\. Abschlagszahlungen|Netto|"
                                             "Gesamtbetrag) (-?[\\d.]+,\\d\\d) €$");
        // All pages are joined into one text, so a sum block that breaks across pages is still
        // read in order.
        const QStringList text = PdfCheck::nonEmptyLines(PdfCheck::pageTexts(pfad).join(u'\n'));
        QVERIFY(text.contains("Gesamtbetrag " + gesamt));
        QStringList labels;
        QList<qint64> cent;
        for (const QString &zeile : text) {
            const QRegularExpressionMatch treffer = summenZeile.match(zeile);
            if (!treffer.hasMatch())
                continue;
            labels << treffer.captured(1);
            // Removing dots and commas turns an amount into cents: "1.521,86" becomes 152186 and
            // "-774,67" becomes -77467.
            cent << treffer.captured(2).remove(u'.').remove(u',').toLongLong();
        }
        QCOMPARE(labels, zeilen);
        // The line right after Netto is the VAT line and the last line is the total, as every row
        // of data orders them.
        const qsizetype netto = labels.indexOf("Netto");
        qint64 bisNetto = 0;
        for (qsizetype i = 0; i < netto; ++i)
            bisNetto += cent[i];
        // Summe plus any discount, surcharge or down payment line, each already signed, must add
        // up to Netto to the cent.
        QCOMPARE(bisNetto, cent[netto]);
        QCOMPARE(cent[netto] + cent[netto + 1], cent.last());
    }

    void noDocumentNoFile() {
        MessageRecorder recorder;
        // 4711 does not exist, because init emptied the table; the result is no path, no message
        // and no file.
        QCOMPARE(TDM_Drucken().f_Druck_AGABRE(4711, false), QString());
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(pdfsInTemp(), QStringList());
    }

    void writeErrorIsShown() {
        MessageRecorder recorder;
        const int id = beleg("R", 2630004, 1);
        // A TEMP folder that does not exist, so the PDF cannot be written.
        RLWL.TEMP = m_home.filePath("fehlt") + "/";
        QCOMPARE(TDM_Drucken().f_Druck_AGABRE(id, false), QString());
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].art, MeldungsArt::Fehler);
        // Exactly one error message, naming the file it could not write.
        QVERIFY(recorder.messages[0].text.startsWith(
            "Die PDF-Datei konnte nicht geschrieben werden:\r\n" + RLWL.TEMP +
            "Rechnung_2630004.pdf"));
        // The missing folder must not be created as a side effect.
        QVERIFY(!QFileInfo::exists(RLWL.TEMP));
    }

    void procedureErrorIsShown() {
        MessageRecorder recorder;
        const int id = beleg("R", 2630005, 1);
        // Renaming the positions table makes the server's work for the document fail.
        sql("ALTER TABLE auftrag_posi RENAME TO auftrag_posi_weg");
        const QString pfad = TDM_Drucken().f_Druck_AGABRE(id, false);
        // The table is renamed back before any check, so a failing check does not leave it missing
        // for later tests.
        sql("ALTER TABLE auftrag_posi_weg RENAME TO auftrag_posi");
        QCOMPARE(pfad, QString());
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].art, MeldungsArt::Fehler);
        // The error shown must name the missing table, and no file is left in TEMP.
        QVERIFY2(recorder.messages[0].text.contains("auftrag_posi"),
                 qPrintable(recorder.messages[0].text));
        QCOMPARE(pdfsInTemp(), QStringList());
    }
};

QTEST_MAIN(TestPdfDrucken)
#include "tst_pdf_drucken.moc"
