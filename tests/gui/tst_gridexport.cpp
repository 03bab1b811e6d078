// The XLSX export of a grouped view with one collapsed group, unzipped and
// read back: captions, cell types, number formats, outline levels, hidden
// rows and sums; every cell's text within its column as Calc sets it; the
// zlib level of the packing; and the numbered name when the old file cannot
// be deleted or is held open.

#include "GridFixture.h"

#include "../support/Dateigrenze.h"
#include "../support/MessageRecorder.h"
#include "../support/Speicherausfall.h"

#include "core/Global.h"
#include "framework/GitterUtil.h"
#include "platform/Grid.h"
#include "platform/GridXlsxExport.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <QXmlStreamReader>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <variant>
#include <xlsxwriter.h>

Q_DECLARE_METATYPE(GridSumme)
Q_DECLARE_METATYPE(Speicherausfall::Wo)

namespace {

struct Zelle {
    QString typ, stil, wert;
};

struct Blatt {
    QHash<QString, Zelle> zellen;            // "B7" -> cell
    QHash<int, QXmlStreamAttributes> zeilen; // row number -> attributes
    QStringList texte;                       // shared strings
    QHash<int, QString> stilFormat;          // cell style index -> number format code
    QSet<int> stilFett;                      // cell style indexes of bold fonts
    QList<double> breiten;                   // column widths as stored, from column A

    QString text(const QString &ref) const {
        const Zelle z = zellen.value(ref);
        return z.typ == "s" ? texte.value(z.wert.toInt()) : QString();
    }
    QString format(const QString &ref) const {
        return stilFormat.value(zellen.value(ref).stil.toInt());
    }
    bool versteckt(int zeile) const { return zeilen.value(zeile).value("hidden") == u"1"; }
    int ebene(int zeile) const { return zeilen.value(zeile).value("outlineLevel").toInt(); }
};

QByteArray entpacken(const QString &datei, const QString &teil) {
    QProcess unzip;
    unzip.start("unzip", {"-p", datei, teil});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// The size a part takes packed in the file, from unzip's listing.
qint64 gepackt(const QString &datei, const QString &teil) {
    QProcess unzip;
    unzip.start("unzip", {"-v", datei});
    unzip.waitForFinished();
    for (const QByteArray &zeile : unzip.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> felder = zeile.simplified().split(' ');
        if (felder.size() == 8 && felder[7] == teil.toUtf8())
            return felder[2].toLongLong();
    }
    return -1;
}

Blatt lesen(const QString &datei) {
    Blatt b;
    QXmlStreamReader blatt(entpacken(datei, "xl/worksheets/sheet1.xml"));
    QString ref;
    while (!blatt.atEnd()) {
        blatt.readNext();
        if (!blatt.isStartElement())
            continue;
        if (blatt.name() == u"col") {
            const int bis = blatt.attributes().value("max").toInt();
            while (b.breiten.size() < bis)
                b.breiten << blatt.attributes().value("width").toDouble();
        } else if (blatt.name() == u"row")
            b.zeilen.insert(blatt.attributes().value("r").toInt(), blatt.attributes());
        else if (blatt.name() == u"c") {
            ref = blatt.attributes().value("r").toString();
            b.zellen.insert(ref, {blatt.attributes().value("t").toString(),
                                  blatt.attributes().value("s").toString(),
                                  {}});
        } else if (blatt.name() == u"v")
            b.zellen[ref].wert = blatt.readElementText();
    }
    QXmlStreamReader texte(entpacken(datei, "xl/sharedStrings.xml"));
    while (!texte.atEnd())
        if (texte.readNext() == QXmlStreamReader::StartElement && texte.name() == u"t")
            b.texte << texte.readElementText();
    QXmlStreamReader stile(entpacken(datei, "xl/styles.xml"));
    QHash<int, QString> formate{{0, "General"}, {14, "m/d/yyyy"}};
    QSet<int> fetteSchriften;
    bool inXfs = false, inFonts = false;
    int xf = 0, schrift = -1;
    while (!stile.atEnd()) {
        stile.readNext();
        if (stile.isEndElement() && stile.name() == u"cellXfs")
            inXfs = false;
        if (stile.isEndElement() && stile.name() == u"fonts")
            inFonts = false;
        if (!stile.isStartElement())
            continue;
        if (stile.name() == u"numFmt")
            formate.insert(stile.attributes().value("numFmtId").toInt(),
                           stile.attributes().value("formatCode").toString());
        else if (stile.name() == u"fonts")
            inFonts = true;
        else if (inFonts && stile.name() == u"font")
            ++schrift;
        else if (inFonts && stile.name() == u"b")
            fetteSchriften.insert(schrift);
        else if (stile.name() == u"cellXfs")
            inXfs = true;
        else if (inXfs && stile.name() == u"xf") {
            if (fetteSchriften.contains(stile.attributes().value("fontId").toInt()))
                b.stilFett.insert(xf);
            b.stilFormat.insert(xf++, formate.value(stile.attributes().value("numFmtId").toInt()));
        }
    }
    return b;
}

// The text Calc shows for a number in one of the formats the export writes:
// quoted literals around "#,##0.00", "0" or "General"; dates by their pattern.
QString zahlText(double wert, const QString &format) {
    if (format.startsWith("dd.mm.yyyy"))
        return QString(format).replace(QRegularExpression("[a-z]"), "0");
    QStringList abschnitte;
    QString abschnitt;
    bool zitat = false;
    for (const QChar c : format) {
        if (c == u'"')
            zitat = !zitat;
        if (c == u';' && !zitat) {
            abschnitte << abschnitt;
            abschnitt.clear();
        } else {
            abschnitt += c;
        }
    }
    abschnitte << abschnitt;
    const bool eigenesMinus = wert < 0 && abschnitte.size() > 1;
    abschnitt = eigenesMinus ? abschnitte[1] : abschnitte[0];
    QString text;
    zitat = false;
    for (qsizetype i = 0; i < abschnitt.size(); ++i) {
        const QChar c = abschnitt[i];
        if (c == u'"') {
            zitat = !zitat;
        } else if (zitat || c == u'-' || c == u' ') {
            text += c;
        } else if (abschnitt.mid(i).startsWith("General")) {
            text += QLocale(QLocale::German).toString(eigenesMinus ? -wert : wert, 'g', 10);
            i += 6;
        } else if (c == u'#' || c == u'0') {
            const bool gruppiert = abschnitt.mid(i).startsWith("#,##0");
            const qsizetype punkt = abschnitt.indexOf(u'.', i);
            int dezimalen = 0;
            for (qsizetype k = punkt + 1;
                 punkt >= 0 && k < abschnitt.size() && abschnitt[k] == u'0'; ++k)
                ++dezimalen;
            QLocale deutsch(QLocale::German);
            if (!gruppiert)
                deutsch.setNumberOptions(QLocale::OmitGroupSeparator);
            text += deutsch.toString(eigenesMinus ? -wert : wert, 'f', dezimalen);
            while (i + 1 < abschnitt.size() && QStringView(u"#,0.").contains(abschnitt[i + 1]))
                ++i;
        }
    }
    return text;
}

// The column a cell reference names, from 0.
int spalteVon(const QString &ref) {
    int spalte = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        spalte = spalte * 26 + (c.unicode() - 'A' + 1);
    }
    return spalte - 1;
}

// The cells whose text needs more room than Calc gives it: its own column,
// for a text also the empty cells to its right it runs over. Widths in the
// digit width of Carlito, the font Calc shows the sheet's Calibri in, less
// the padding that a stored width includes (5 of the digit's 7 pixels).
QStringList zuBreit(const Blatt &b) {
    QStringList zuBreit;
    for (auto it = b.zellen.cbegin(); it != b.zellen.cend(); ++it) {
        const Zelle &z = it.value();
        const int stil = z.stil.toInt();
        QString text;
        if (z.typ == "s")
            text = b.texte.value(z.wert.toInt());
        else if (z.typ == "b")
            text = z.wert == "1" ? "WAHR" : "FALSCH";
        else
            text = zahlText(z.wert.toDouble(), b.stilFormat.value(stil));
        QFont schrift("Carlito");
        schrift.setPixelSize(2048);
        schrift.setBold(b.stilFett.contains(stil));
        const QFontMetricsF mass(schrift);
        const double noetig = mass.horizontalAdvance(text) / mass.horizontalAdvance(u'0');
        const QString zeile = it.key().mid(it.key().indexOf(QRegularExpression("[0-9]")));
        int x = spalteVon(it.key());
        double platz = b.breiten.value(x) - 5.0 / 7;
        while (z.typ == "s" && platz < noetig && x + 1 < b.breiten.size() &&
               !b.zellen.contains(QChar(u'A' + x + 1) + zeile))
            platz += b.breiten.value(++x);
        if (platz < noetig)
            zuBreit
                << QStringLiteral("%1 \"%2\": %3 < %4").arg(it.key(), text).arg(platz).arg(noetig);
    }
    return zuBreit;
}

// A source other than the grid's row store, as a table of the database
// connection is; it counts the reads from a thread not its own.
class FremdesModell : public QStandardItemModel {
public:
    QVariant data(const QModelIndex &index, int rolle) const override {
        if (QThread::currentThread() != thread())
            ++fremd;
        return QStandardItemModel::data(index, rolle);
    }
    mutable std::atomic<int> fremd{0};
};

// Another process that holds a lock on the file while it lives, as a
// spreadsheet program holds the file it shows: a record lock (fcntl) or a
// whole-file lock (flock).
class FremdeSperre {
public:
    FremdeSperre(const QString &pfad, bool satz) {
        int bereit[2], ende[2];
        if (::pipe(bereit) != 0 || ::pipe(ende) != 0)
            return;
        const QByteArray name = QFile::encodeName(pfad);
        m_kind = ::fork();
        if (m_kind == 0) {
            ::close(bereit[0]);
            ::close(ende[1]);
            const int datei = ::open(name.constData(), O_RDWR);
            struct flock sperre {};
            sperre.l_type = F_WRLCK;
            sperre.l_whence = SEEK_SET;
            const bool gesperrt = datei >= 0 && (satz ? ::fcntl(datei, F_SETLK, &sperre)
                                                      : ::flock(datei, LOCK_EX)) == 0;
            char c = gesperrt ? '1' : '0';
            if (::write(bereit[1], &c, 1) == 1)
                while (::read(ende[0], &c, 1) > 0) {
                }
            ::_exit(0);
        }
        ::close(bereit[1]);
        ::close(ende[0]);
        m_ende = ende[1];
        char c = '0';
        m_gesperrt = m_kind > 0 && ::read(bereit[0], &c, 1) == 1 && c == '1';
        ::close(bereit[0]);
    }
    ~FremdeSperre() {
        if (m_ende >= 0)
            ::close(m_ende);
        if (m_kind > 0)
            ::waitpid(m_kind, nullptr, 0);
    }
    bool gesperrt() const { return m_gesperrt; }

private:
    pid_t m_kind = -1;
    int m_ende = -1;
    bool m_gesperrt = false;
};

} // namespace

class TstGridExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void groupedViewWithCollapsedGroup();
    void textColumnCells_data();
    void textColumnCells();
    void summaryRowsNameTheirKind_data();
    void summaryRowsNameTheirKind();
    void everyCellFitsItsColumn_data();
    void everyCellFitsItsColumn();
    void longListKeepsEveryRowInOrder();
    void otherSourceReadOnCallingThread();
    void sheetPackedAtLibraryLevel();
    void undeletableOldFileGetsNumberedName();
    void fileHeldOpenGetsNumberedName_data();
    void fileHeldOpenGetsNumberedName();
    void missingTempFolderIsReported();
    void fullDiskLeavesNoExport();
    void sideOutOfMemoryFailsExport_data();
    void sideOutOfMemoryFailsExport();
    void whatTheSheetCannotHoldFailsExport_data();
    void whatTheSheetCannotHoldFailsExport();

private:
    static constexpr int LangeZeilen = 3000;
    static void langeZeilen(GridFixture &f, int anzahl);
    template <typename Ausfall, typename... Args>
    void scheitert(const std::function<void(GridFixture &)> &fuellen, const QString &box,
                   Args... args);
    QString langeListe(GridFixture &f, const QString &name);
    QString exportiert(const GridView &view, const QString &name);
    QString geoeffnet() const;
    QTemporaryDir m_dir;
    QString m_protokoll;
};

void TstGridExport::initTestCase() {
    Farben_Init();
    QDir(m_dir.path()).mkpath("temp");
    QDir(m_dir.path()).mkpath("bin");
    RLWL.TEMP = m_dir.filePath("temp") + "/";
    // A recording stand-in for the desktop's opener.
    m_protokoll = m_dir.filePath("geoeffnet.txt");
    QFile skript(m_dir.filePath("bin/xdg-open"));
    QVERIFY(skript.open(QIODevice::WriteOnly));
    skript.write(QString("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(m_protokoll).toUtf8());
    skript.close();
    skript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (m_dir.filePath("bin") + ":" + qgetenv("PATH")).toUtf8());
}

QString TstGridExport::geoeffnet() const {
    QFile f(m_protokoll);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed().split('\n').last()
                                       : QString();
}

void TstGridExport::groupedViewWithCollapsedGroup() {
    Grid grid;
    GridFixture f;
    grid.addView(&f.view);
    f.view.moveColumn(f.netto, 0);
    f.view.setGroupColumns({f.art});
    f.view.expandAll();
    f.view.proxy()->setExpanded(f.view.proxy()->index(0, 0), false); // "Angebot"

    const QString pfad = Gitter_ExportXLSX(&grid);
    QCOMPARE(pfad, RLWL.TEMP + "GitterExport.xlsx");
    QTRY_COMPARE(geoeffnet(), pfad);
    const Blatt b = lesen(pfad);

    // Captions of the visible columns in screen order; the hidden key column is left out.
    QCOMPARE((QStringList{b.text("A1"), b.text("B1"), b.text("C1"), b.text("D1"), b.text("E1")}),
             (QStringList{"Netto", "Kunde", "Art", "Datum", "B"}));
    QVERIFY(!b.zellen.contains("F1"));

    // Group "Angebot" collapsed: its rows and its footer are hidden under outline level 1.
    QCOMPARE(b.text("A2"), QString("Art: Angebot (2)"));
    QCOMPARE(b.zeilen.value(2).value("collapsed").toString(), QString("1"));
    QVERIFY(!b.versteckt(2));
    for (int zeile : {3, 4, 5}) {
        QVERIFY2(b.versteckt(zeile), qPrintable(QString::number(zeile)));
        QCOMPARE(b.ebene(zeile), 1);
    }
    QCOMPARE(b.zellen.value("A5").wert, QString("109.5"));
    QCOMPARE(b.text("A6"), QString("Art: Auftrag (3)"));
    for (int zeile : {7, 8, 9, 10}) {
        QVERIFY(!b.versteckt(zeile));
        QCOMPARE(b.ebene(zeile), 1);
    }

    // Native cells: numbers with the column's format, dates as serials, Booleans, texts.
    const Zelle betrag = b.zellen.value("A7");
    QCOMPARE(betrag.typ, QString());
    QCOMPARE(betrag.wert, QString("1234.5"));
    QCOMPARE(b.format("A7"), QString("#,##0.00\" €\";-#,##0.00\" €\""));
    QCOMPARE(b.zellen.value("A8").wert, QString("-20"));
    QCOMPARE(b.text("B7"), QString("meier"));
    QCOMPARE(b.text("C7"), QString("Auftrag"));
    QCOMPARE(b.zellen.value("D7").typ, QString());
    QCOMPARE(b.zellen.value("D7").wert.toInt(), QDate(1899, 12, 30).daysTo(QDate(2026, 2, 1)));
    QCOMPARE(b.format("D7"), QString("dd.mm.yyyy"));
    QCOMPARE(b.zellen.value("E7").typ, QString("b"));
    QCOMPARE(b.zellen.value("E7").wert, QString("0"));
    QCOMPARE(b.zellen.value("E3").wert, QString("1"));
    QVERIFY(!b.zellen.contains("D4")); // Zander has no date: no cell
    QVERIFY(!b.zellen.contains("E8")); // an empty flag writes nothing

    // Group footer and footer sums.
    QCOMPARE(b.zellen.value("A10").wert, QString("1224.5"));
    QCOMPARE(b.text("B5"), QString("Art: Angebot")); // each group footer names its group
    QCOMPARE(b.text("B10"), QString("Art: Auftrag"));
    QCOMPARE(b.zellen.value("A11").wert, QString("1334"));
    QCOMPARE(b.format("A11"), QString("\"Summe: \"#,##0.00\" €\";\"Summe: -\"#,##0.00\" €\""));
    QVERIFY(!b.versteckt(11));

    // A second export replaces the first under the same name.
    QCOMPARE(Gitter_ExportXLSX(&grid), pfad);
}

void TstGridExport::textColumnCells_data() {
    QTest::addColumn<QVariant>("wert");
    QTest::addColumn<QString>("typ"); // empty: a number
    QTest::addColumn<QString>("inhalt");
    // A document number from an integer column shown as text, as the invoice list's "Auftrag".
    QTest::newRow("integer") << QVariant(260001) << ""
                             << "260001";
    QTest::newRow("long integer") << QVariant(qlonglong(4200000000)) << ""
                                  << "4200000000";
    QTest::newRow("double") << QVariant(12.5) << ""
                            << "12.5";
    // Digits of a text column stay text: a postcode keeps its leading zero.
    QTest::newRow("digits as text") << QVariant("01234") << "s"
                                    << "01234";
    QTest::newRow("text") << QVariant("Müller") << "s"
                          << "Müller";
}

void TstGridExport::textColumnCells() {
    QFETCH(QVariant, wert);
    QFETCH(QString, typ);
    QFETCH(QString, inhalt);
    GridRowsModel model;
    model.setRows({"auftrag"}, {{wert}});
    GridView view;
    view.addColumn(
        {.name = "View_Basis_Auftrag", .fieldName = "Auftrag", .alignment = Qt::AlignCenter});
    view.setSourceModel(&model);
    const QString pfad = m_dir.filePath("text.xlsx");
    QString fehler;
    QVERIFY2(gridXlsxSchreiben(view, pfad, &fehler), qPrintable(fehler));
    const Blatt b = lesen(pfad);
    QCOMPARE(b.zellen.value("A2").typ, typ);
    QCOMPARE(typ.isEmpty() ? b.zellen.value("A2").wert : b.text("A2"), inhalt);
}

void TstGridExport::summaryRowsNameTheirKind_data() {
    QTest::addColumn<GridSumme>("fuss");
    QTest::addColumn<GridSumme>("gruppe");
    QTest::addColumn<QString>("fussFormat");
    QTest::addColumn<QString>("fussWert");
    QTest::addColumn<QString>("gruppenFormat"); // of "Angebot"'s footer
    QTest::addColumn<QString>("gruppenWert");
    const QString euro = "#,##0.00\" €\"";
    const auto format = [&](const QString &art) {
        return "\"" + art + ": \"" + euro + ";\"" + art + ": -\"" + euro;
    };
    QTest::newRow("sums") << GridSumme::Summe << GridSumme::Summe << format("Summe") << "1334"
                          << format("Summe") << "109.5";
    QTest::newRow("count and highest")
        << GridSumme::Anzahl << GridSumme::Maximum << QString("\"Anzahl: \"0;\"Anzahl: -\"0") << "5"
        << format("Maximum") << "100.5";
    QTest::newRow("average and lowest")
        << GridSumme::Durchschnitt << GridSumme::Minimum << format("Durchschnitt") << "266.8"
        << format("Minimum") << "9";
}

void TstGridExport::summaryRowsNameTheirKind() {
    QFETCH(GridSumme, fuss);
    QFETCH(GridSumme, gruppe);
    QFETCH(QString, fussFormat);
    QFETCH(QString, fussWert);
    QFETCH(QString, gruppenFormat);
    QFETCH(QString, gruppenWert);
    GridFixture f;
    f.view.setColumnSummaries(f.netto, fuss, gruppe);
    f.view.setGroupColumns({f.art});
    f.view.expandAll();
    const QString pfad = m_dir.filePath("summen.xlsx");
    QString fehler;
    QVERIFY2(gridXlsxSchreiben(f.view, pfad, &fehler), qPrintable(fehler));
    const Blatt b = lesen(pfad);
    // Rows: header, "Angebot" with two records and its footer (5), "Auftrag" with
    // three and its footer (10), the footer (11); the sums in column C.
    QCOMPARE(b.text("A2"), QString("Art: Angebot (2)"));
    QCOMPARE(b.text("A5"), QString("Art: Angebot"));
    QCOMPARE(b.text("A10"), QString("Art: Auftrag"));
    for (const auto &[ref, format, wert] : {std::tuple{QString("C5"), gruppenFormat, gruppenWert},
                                            std::tuple{QString("C11"), fussFormat, fussWert}}) {
        QCOMPARE(b.zellen.value(ref).typ, QString()); // still a number
        QCOMPARE(b.zellen.value(ref).wert, wert);
        QCOMPARE(b.format(ref), format);
    }
}

void TstGridExport::everyCellFitsItsColumn_data() {
    QTest::addColumn<bool>("gruppiert");
    QTest::addColumn<GridSumme>("gruppe");
    QTest::addColumn<int>("gridBreite"); // of every column in the grid, in pixels
    QTest::newRow("plain list") << false << GridSumme::Summe << 100;
    QTest::newRow("grouped with sums") << true << GridSumme::Summe << 100;
    QTest::newRow("grouped, narrow grid columns") << true << GridSumme::Summe << 20;
    QTest::newRow("grouped with counts") << true << GridSumme::Anzahl << 100;
    QTest::newRow("grouped with averages") << true << GridSumme::Durchschnitt << 100;
}

// An invoice list of large amounts, as Calc shows it: no cell needs more than
// its column ("###" for a number), the sum rows' texts included.
void TstGridExport::everyCellFitsItsColumn() {
    QFETCH(bool, gruppiert);
    QFETCH(GridSumme, gruppe);
    QFETCH(int, gridBreite);
    QVERIFY2(QFontDatabase::families().contains("Carlito"),
             "the font Calc shows the sheet in (fonts-crosextra-carlito) is missing");
    GridFixture f;
    f.model.setRows(
        {"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"},
        {{1, "Baustoffhandel Müller & Söhne GmbH", "Q", "4616453.0600", QDate(2026, 1, 15), 1},
         {2, "WMW", "A", "1999999.9900", QDate(2026, 2, 1), 0},
         {3, "Ärger GmbH", "A", "-9876543.2100", QDate(2025, 12, 24), 1},
         {4, "Zander", "Q", "9.0000", QDate(2026, 3, 1), 1}});
    f.view.setColumnSummaries(f.netto, GridSumme::Summe, gruppe);
    for (int s : f.view.visibleColumnsInOrder())
        f.view.setColumnWidth(s, gridBreite);
    if (gruppiert) {
        f.view.setGroupColumns({f.art});
        f.view.expandAll();
    }
    const Blatt b = lesen(exportiert(f.view, "breiten.xlsx"));
    QCOMPARE(b.breiten.size(), 5);
    const QStringList zuBreit = ::zuBreit(b);
    QVERIFY2(zuBreit.isEmpty(), qPrintable(zuBreit.join("; ")));
}

// The fixture's columns over many rows.
void TstGridExport::langeZeilen(GridFixture &f, int anzahl) {
    QVector<QVector<QVariant>> zeilen;
    for (int i = 0; i < anzahl; ++i)
        zeilen.push_back({i, QStringLiteral("Kunde %1").arg(i % 97), i % 3 ? "A" : "Q",
                          QString::number(i * 7919 % 100000) + ".5000",
                          QDate(2026, 1, 1).addDays(i % 400), i % 2});
    f.model.setRows({"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"}, zeilen);
}

// The fixture's columns over many rows, written to a file of the test folder.
QString TstGridExport::langeListe(GridFixture &f, const QString &name) {
    langeZeilen(f, LangeZeilen);
    return exportiert(f.view, name);
}

// The view written to a file of the test folder; a failure is told as a warning
// and leaves no file to read.
QString TstGridExport::exportiert(const GridView &view, const QString &name) {
    const QString pfad = m_dir.filePath(name);
    QString fehler;
    if (!gridXlsxSchreiben(view, pfad, &fehler))
        qWarning() << fehler;
    return pfad;
}

void TstGridExport::longListKeepsEveryRowInOrder() {
    GridFixture f;
    const Blatt b = lesen(langeListe(f, "lang.xlsx"));
    for (int i = 0; i < LangeZeilen; ++i) {
        const QString r = QString::number(i + 2);
        const QDate datum = QDate(2026, 1, 1).addDays(i % 400);
        QCOMPARE((QStringList{b.text("A" + r), b.text("B" + r), b.zellen.value("C" + r).wert,
                              b.zellen.value("D" + r).wert, b.zellen.value("E" + r).wert}),
                 (QStringList{QStringLiteral("Kunde %1").arg(i % 97), i % 3 ? "Auftrag" : "Angebot",
                              QString::number(i * 7919 % 100000) + ".5",
                              QString::number(QDate(1899, 12, 30).daysTo(datum)),
                              QString::number(i % 2)}));
    }
    // The footer sum right below the last record, and nothing after it.
    double summe = 0;
    for (int i = 0; i < LangeZeilen; ++i)
        summe += i * 7919 % 100000 + 0.5;
    QCOMPARE(b.zellen.value(QString("C%1").arg(LangeZeilen + 2)).wert.toDouble(), summe);
    QVERIFY(!b.zeilen.contains(LangeZeilen + 3));
}

void TstGridExport::otherSourceReadOnCallingThread() {
    GridFixture f;
    FremdesModell modell;
    modell.setHorizontalHeaderLabels(
        {"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"});
    for (int i = 0; i < LangeZeilen; ++i) {
        QList<QStandardItem *> zeile;
        for (const QVariant &wert :
             QVariantList{i, QStringLiteral("Kunde %1").arg(i), "A", QString::number(i) + ".5000",
                          QDate(2026, 1, 1), 1}) {
            zeile << new QStandardItem;
            zeile.last()->setData(wert, Qt::EditRole);
        }
        modell.appendRow(zeile);
    }
    f.view.setSourceModel(&modell);
    const QString pfad = m_dir.filePath("fremd.xlsx");
    QString fehler;
    QVERIFY2(gridXlsxSchreiben(f.view, pfad, &fehler), qPrintable(fehler));
    QCOMPARE(modell.fremd.load(), 0);
    const Blatt b = lesen(pfad);
    const QString letzte = QString::number(LangeZeilen + 1);
    QCOMPARE(b.text("A" + letzte), QStringLiteral("Kunde %1").arg(LangeZeilen - 1));
    QCOMPARE(b.zellen.value("C" + letzte).wert, QStringLiteral("%1.5").arg(LangeZeilen - 1));
}

void TstGridExport::sheetPackedAtLibraryLevel() {
    GridFixture f;
    const QString pfad = langeListe(f, "gepackt.xlsx");

    // The sheet's deflate stream is the text deflated at zlib's default level,
    // the one libxlsxwriter asks for (qCompress adds ten bytes around the
    // stream); the fastest level would give a larger one.
    const QByteArray xml = entpacken(pfad, "xl/worksheets/sheet1.xml");
    const qint64 schnell = qCompress(xml, 1).size() - 10, normal = qCompress(xml, -1).size() - 10;
    QVERIFY(normal < schnell * 0.9);
    QCOMPARE(gepackt(pfad, "xl/worksheets/sheet1.xml"), normal);
}

void TstGridExport::undeletableOldFileGetsNumberedName() {
    // A folder in the file's place cannot be deleted, like a file held open elsewhere.
    QFile::remove(RLWL.TEMP + "GitterExport.xlsx");
    QVERIFY(QDir(RLWL.TEMP).mkpath("GitterExport.xlsx/inhalt"));
    Grid grid;
    GridFixture f;
    grid.addView(&f.view);
    const QString pfad = Gitter_ExportXLSX(&grid);
    QCOMPARE(pfad, RLWL.TEMP + "GitterExport_1.xlsx");
    QVERIFY(QFileInfo(pfad).isFile());
    QTRY_COMPARE(geoeffnet(), pfad);
    const Blatt b = lesen(pfad);
    QCOMPARE(b.text("A1"), QString("Kunde"));
    QCOMPARE(b.text("B2"), QString("Angebot")); // a lookup no step has read before
    QDir(RLWL.TEMP + "GitterExport.xlsx").removeRecursively();
}

void TstGridExport::fileHeldOpenGetsNumberedName_data() {
    QTest::addColumn<QString>("art");
    QTest::newRow("LibreOffice's lock file") << "Sperrdatei";
    QTest::newRow("record lock") << "Satz";
    QTest::newRow("whole-file lock") << "Datei";
}

// The first export stays open in the spreadsheet program: the second must not
// take its name, or the program would go on showing, and save, the old data.
void TstGridExport::fileHeldOpenGetsNumberedName() {
    QFETCH(QString, art);
    Grid grid;
    GridFixture f;
    grid.addView(&f.view);
    const QString erste = Gitter_ExportXLSX(&grid);
    QCOMPARE(erste, RLWL.TEMP + "GitterExport.xlsx");
    const QByteArray inhalt = entpacken(erste, "xl/worksheets/sheet1.xml");
    const QString sperrdatei = RLWL.TEMP + ".~lock.GitterExport.xlsx#";
    {
        std::optional<FremdeSperre> sperre;
        if (art == "Sperrdatei") {
            QFile datei(sperrdatei);
            QVERIFY(datei.open(QIODevice::WriteOnly));
            datei.write(",Benutzer,rechner,01.02.2026 10:00,file:///home/benutzer/.config;\n");
        } else {
            QVERIFY(sperre.emplace(erste, art == "Satz").gesperrt());
        }
        f.view.setGroupColumns({f.art});
        const QString zweite = Gitter_ExportXLSX(&grid);
        QCOMPARE(zweite, RLWL.TEMP + "GitterExport_1.xlsx");
        QTRY_COMPARE(geoeffnet(), zweite);
        QCOMPARE(lesen(zweite).text("A2"), QString("Art: Angebot (2)"));
        QCOMPARE(entpacken(erste, "xl/worksheets/sheet1.xml"), inhalt);
    }
    // Closed again: the name is free for the next export.
    QFile::remove(sperrdatei);
    QCOMPARE(Gitter_ExportXLSX(&grid), erste);
    QFile::remove(RLWL.TEMP + "GitterExport_1.xlsx");
}

void TstGridExport::missingTempFolderIsReported() {
    MessageRecorder boxen;
    const QString vorher = RLWL.TEMP;
    RLWL.TEMP = m_dir.filePath("fehlt") + "/";
    Grid grid;
    GridFixture f;
    grid.addView(&f.view);
    QCOMPARE(Gitter_ExportXLSX(&grid), QString());
    RLWL.TEMP = vorher;
    QCOMPARE(boxen.messages.size(), 1);
    QCOMPARE(boxen.messages[0].art, MeldungsArt::Fehler);
    QVERIFY(boxen.messages[0].text.startsWith("Die Tabelle konnte nicht exportiert werden."));
}

// The fixture's grid, its rows set by `fuellen`, exported into an emptied
// TEMP folder while an `Ausfall` made of `args` lives: no path, the one box
// that begins with `box`, and no file in the folder that looks like a
// finished export, nor a half-written one beside it.
template <typename Ausfall, typename... Args>
void TstGridExport::scheitert(const std::function<void(GridFixture &)> &fuellen, const QString &box,
                              Args... args) {
    MessageRecorder boxen;
    QDir(RLWL.TEMP).removeRecursively();
    QVERIFY(QDir().mkpath(RLWL.TEMP));
    Grid grid;
    GridFixture f;
    grid.addView(&f.view);
    fuellen(f);
    QString pfad;
    {
        ::alarm(60); // a side left waiting ends the run here, not at the suite's timeout
        [[maybe_unused]] const Ausfall ausfall(args...);
        pfad = Gitter_ExportXLSX(&grid);
    }
    ::alarm(0);
    QCOMPARE(pfad, QString());
    QCOMPARE(boxen.messages.size(), 1);
    QVERIFY2(boxen.messages[0].text.startsWith(box), qPrintable(boxen.messages[0].text));
    QCOMPARE(QDir(RLWL.TEMP).entryList(QDir::Files), QStringList());
}

// A disk that fills during the export.
void TstGridExport::fullDiskLeavesNoExport() {
    const auto fuellen = [](GridFixture &f) {
        QVector<QVector<QVariant>> zeilen;
        for (int i = 0; i < LangeZeilen; ++i)
            zeilen.push_back(
                {i, QStringLiteral("Kunde %1").arg(i), "A", "1.5000", QDate(2026, 1, 1), 1});
        f.model.setRows({"lfdnr", "kundenname", "art", "netto", "r_datum", "r_bezahlt"}, zeilen);
    };
    scheitert<Dateigrenze>(fuellen, "Die Tabelle konnte nicht exportiert werden.", rlim_t(4096));
}

void TstGridExport::sideOutOfMemoryFailsExport_data() {
    QTest::addColumn<Speicherausfall::Wo>("wo");
    QTest::newRow("reading thread") << Speicherausfall::Wo::Andere;
    QTest::newRow("writing thread") << Speicherausfall::Wo::HierNachAnderen;
}

// Memory that runs out on one side of the export, while the other reads or
// writes: neither side is left waiting for the other. Far more pieces than
// are read ahead, so that a reader nobody takes from would wait.
void TstGridExport::sideOutOfMemoryFailsExport() {
    QFETCH(Speicherausfall::Wo, wo);
    scheitert<Speicherausfall>([](GridFixture &f) { langeZeilen(f, 4 * LangeZeilen); },
                               "Die Tabelle konnte nicht exportiert werden.\r\n"
                               "std::bad_alloc: " +
                                   RLWL.TEMP + "GitterExport.xlsx",
                               wo);
}

void TstGridExport::whatTheSheetCannotHoldFailsExport_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("grund");
    QTest::newRow("more rows than a sheet has")
        << "Zeilen"
        << "Die Tabelle hat mehr Zeilen, als ein XLSX-Blatt fassen kann (höchstens 1.048.576)";
    QTest::newRow("longer text than a cell holds")
        << "Text"
        << "Ein Text ist länger, als eine XLSX-Zelle fassen kann (höchstens 32.767 Zeichen)";
}

// A sheet that would lose rows or cells fails the export instead.
void TstGridExport::whatTheSheetCannotHoldFailsExport() {
    QFETCH(QString, fall);
    QFETCH(QString, grund);
    const auto fuellen = [&](GridFixture &f) {
        if (fall == "Text") {
            f.model.setRows({"lfdnr", "kundenname"}, {{1, "Kurz"}, {2, QString(32768, u'x')}});
            return;
        }
        // With the header, one sheet row more than a sheet has.
        QVector<QVector<QVariant>> zeilen(LXW_ROW_MAX);
        for (int i = 0; i < LXW_ROW_MAX; ++i)
            zeilen[i] = {i};
        f.model.setRows({"lfdnr"}, std::move(zeilen));
    };
    scheitert<std::monostate>(fuellen, "Die Tabelle konnte nicht exportiert werden.\r\n" + grund +
                                           ": " + RLWL.TEMP + "GitterExport.xlsx");
}

QTEST_MAIN(TstGridExport)
#include "tst_gridexport.moc"
