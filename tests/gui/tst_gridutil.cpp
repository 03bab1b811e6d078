// The grid routines: a view's layout in the layout file (column set changes,
// Tag -1 and -2, unreadable streams, marker word, expressions), the row
// finder, the find panel's text match, and the cell painters with their
// contrast colours.

#include "GridFixture.h"

#include "core/Global.h"
#include "framework/GitterUtil.h"
#include "platform/Grid.h"
#include "platform/GridZellen.h"
#include "platform/IniDatei.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TstGridUtil : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Farben_Init(); }

    void layoutRoundTripAfterColumnSetChanged();
    void tagMinus2NeverStoresOrReadsFilter();
    void tagMinus1IsErasedAndNeverRestored();
    void unreadableStreamKeepsDesign_data();
    void unreadableStreamKeepsDesign();
    void markerWordAndExpressionsOnRestore();
    void rowHeightAndExpandOnActiveView();
    void sucheUndMarkiere_data();
    void sucheUndMarkiere();
    void enthaelt_data();
    void enthaelt();
    void faltenBleibtInDerEbene();
    void kontrastfarbe_data();
    void kontrastfarbe();
    void wertFarbe_data();
    void wertFarbe();
    void boolFarbe();
    void editierFarbe();
    void painterColoursTheDrawnCell();

private:
    QTemporaryDir m_dir;
    QString iniPfad(const QString &name) const { return m_dir.filePath(name + ".ini"); }
};

// Saves a view with one extra column, then restores into a fresh fixture with a different extra
// column. Every stored setting must still land on the column it belongs to, even though the column
// set changed between save and load.
void TstGridUtil::layoutRoundTripAfterColumnSetChanged() {
    IniDatei ini(iniPfad("roundtrip"));
    {
        GridFixture alt;
        alt.view.addColumn({.name = "View_Basis_Alt", .fieldName = "kundenname", .width = 55});
        alt.view.moveColumn(alt.netto, 0);
        alt.view.setColumnWidth(alt.kunde, 222);
        alt.view.setColumnVisible(alt.art, false);
        alt.view.sortBy(alt.netto, Qt::DescendingOrder);
        alt.view.setGroupColumns({alt.bezahlt});
        alt.view.setColumnFilter(alt.kunde, GridFilterOperator::Enthaelt, "m");
        alt.view.setCellAutoHeight(true);
        alt.view.setDateGrouping(5);
        View_SpeichereEinstellungen(&alt.view, ini, true, true);
    }
    // The "?" default tells a missing key apart from a stored "0" or "1", so these lines also
    // prove that each key was written.
    QCOMPARE(ini.readString("View_Basis_", "mitFilter", "?"), QString("1"));
    QCOMPARE(ini.readString("View_Basis_", "CellAutoHeight", "?"), QString("1"));
    QCOMPARE(ini.readString("View_Basis_", "DateGrouping", "?"), QString("5"));
    // The layout stream is stored as uppercase hex digits only, with no separators and no lower
    // case.
    QVERIFY(QRegularExpression("^[0-9A-F]+$")
                .match(ini.readString("View_Basis_", "Stream", ""))
                .hasMatch());
    // The file is written to disk and then opened again as a new IniDatei, so the restore reads
    // what was saved rather than the object held in memory.
    ini.updateFile();

    GridFixture neu;
    const int spalteNeu =
        neu.view.addColumn({.name = "View_Basis_Neu", .fieldName = "lfdnr", .width = 77});
    IniDatei gelesen(iniPfad("roundtrip"));
    View_LadeEinstellungen(&neu.view, gelesen);
    QCOMPARE(neu.view.visualIndex(neu.netto), 0);
    QCOMPARE(neu.view.columnWidth(neu.kunde), 222);
    QVERIFY(!neu.view.isColumnVisible(neu.art));
    QCOMPARE(neu.view.proxy()->sortColumn(), neu.netto);
    QCOMPARE(neu.view.proxy()->sortOrder(), Qt::DescendingOrder);
    QCOMPARE(neu.view.groupColumns(), QList<int>{neu.bezahlt});
    // The fixture holds 5 records, as the unfiltered count in the next test shows. The stored
    // "contains m" filter on the customer column leaves 3 of them.
    QCOMPARE(neu.view.recordCount(), 3); // the stored filter "m"
    QVERIFY(neu.view.cellAutoHeight());
    QCOMPARE(neu.view.dateGrouping(), 5);
    // The new column keeps its design, at the end where the design put it.
    QCOMPARE(neu.view.columnWidth(spalteNeu), 77);
    QVERIFY(neu.view.isColumnVisible(spalteNeu));
    QCOMPARE(neu.view.visualIndex(spalteNeu), neu.view.columnCount() - 1);
}

// A view tagged -2 stores its filter and summary flags as "0", even though both flags are passed
// as true. Its layout stream carries widths but no filter.
void TstGridUtil::tagMinus2NeverStoresOrReadsFilter() {
    IniDatei ini(iniPfad("tag2"));
    GridFixture minus2;
    minus2.view.setTag(-2);
    minus2.view.setColumnFilter(minus2.kunde, GridFilterOperator::Enthaelt, "m");
    minus2.view.setColumnWidth(minus2.kunde, 180);
    View_SpeichereEinstellungen(&minus2.view, ini, true, true);
    QCOMPARE(ini.readString("View_Basis_", "mitFilter", "?"), QString("0"));
    QCOMPARE(ini.readString("View_Basis_", "mitSummary", "?"), QString("0"));

    // Even a view that reads filters finds none in that stream; the widths come back.
    GridFixture leser;
    // The flag is forced to true by hand, so a filter inside the stream would be applied if there
    // were one. The count of 5 therefore shows the stream holds none.
    ini.writeBool("View_Basis_", "mitFilter", true);
    View_LadeEinstellungen(&leser.view, ini);
    QCOMPARE(leser.view.recordCount(), 5);
    QCOMPARE(leser.view.columnWidth(leser.kunde), 180);

    // A -2 view does not read the flags: a stored filter is not applied to it.
    GridFixture mitFilter;
    mitFilter.view.setColumnFilter(mitFilter.kunde, GridFilterOperator::Enthaelt, "m");
    // A separate file keeps this stream apart from the -2 one written above.
    IniDatei andere(iniPfad("tag2b"));
    View_SpeichereEinstellungen(&mitFilter.view, andere, true, true);
    GridFixture ziel;
    ziel.view.setTag(-2);
    View_LadeEinstellungen(&ziel.view, andere);
    QCOMPARE(ziel.view.recordCount(), 5);
}

// A view tagged -1 ignores the stored width of 250 and keeps its design width of 150. Saving from
// that view then removes the whole "View_Basis_" section instead of writing to it.
void TstGridUtil::tagMinus1IsErasedAndNeverRestored() {
    IniDatei ini(iniPfad("tag1"));
    GridFixture quelle;
    quelle.view.setColumnWidth(quelle.kunde, 250);
    View_SpeichereEinstellungen(&quelle.view, ini, true, true);
    GridFixture minus1;
    minus1.view.setTag(-1);
    View_LadeEinstellungen(&minus1.view, ini);
    QCOMPARE(minus1.view.columnWidth(minus1.kunde), 150);
    View_SpeichereEinstellungen(&minus1.view, ini, true, true);
    QVERIFY(!ini.sectionExists("View_Basis_"));
}

// Each row is a Stream value that the restore must reject as a whole. The view then keeps its
// design layout.
void TstGridUtil::unreadableStreamKeepsDesign_data() {
    QTest::addColumn<QString>("stream");
    GridFixture f;
    f.view.setColumnWidth(f.kunde, 300);
    f.view.moveColumn(f.netto, 0);
    // A valid stream from a changed fixture is the base for the damaged variants below.
    const QByteArray gut = f.view.saveLayout(true, true);
    QTest::newRow("not hex") << "ZZ01";
    QTest::newRow("odd length") << "ABC";
    QTest::newRow("foreign bytes") << "DEADBEEF00112233";
    // The last 5 bytes are cut off before the bytes are hex-encoded.
    QTest::newRow("truncated") << QString::fromLatin1(gut.left(gut.size() - 5).toHex().toUpper());
    // Two extra bytes are appended after an otherwise valid stream.
    QTest::newRow("trailing garbage") << QString::fromLatin1((gut + "xx").toHex().toUpper());
    QByteArray riesig = gut;
    riesig[7] = char(0x7f); // column count far beyond any view
    QTest::newRow("huge count") << QString::fromLatin1(riesig.toHex().toUpper());
}

// The other keys sit beside the broken stream and must still apply, so a bad stream costs only the
// column layout.
void TstGridUtil::unreadableStreamKeepsDesign() {
    QFETCH(QString, stream);
    IniDatei ini(iniPfad("kaputt"));
    ini.writeString("View_Basis_", "Stream", stream);
    ini.writeString("View_Basis_", "CellAutoHeight", "1");
    ini.writeString("View_Basis_", "DateGrouping", "6");
    GridFixture f;
    View_LadeEinstellungen(&f.view, ini);
    // 150 is the design width of the customer column. The net column keeps its design place, where
    // its visual index equals its logical index.
    QCOMPARE(f.view.columnWidth(f.kunde), 150);
    QCOMPARE(f.view.visualIndex(f.netto), f.netto);
    QVERIFY(f.view.cellAutoHeight());
    QCOMPARE(f.view.dateGrouping(), 6);
}

// A computed column moved by the user keeps its place and its expression after a save and restore.
// A column whose name contains Quirnix comes back hidden, not customizable and with no field name.
void TstGridUtil::markerWordAndExpressionsOnRestore() {
    GridRowsModel model;
    // One row with menge "2" and preis "3.5"; the expression Preis*Menge gives 3.5 × 2 = 7.
    model.setRows({"lfdnr", "menge", "preis"}, {{1, "2", "3.5"}});
    GridView view;
    view.setObjectName("View_Posi_");
    const int quirn = view.addColumn({.name = "View_Posi_Quirnix", .fieldName = "Menge"});
    const int summe = view.addColumn({.name = "View_Posi_Summe",
                                      .caption = "Summe",
                                      .expression = "Preis*Menge",
                                      .art = GridSpaltenArt::Zahl});
    const int zweite = view.addColumn({.name = "View_Posi_Summe2",
                                       .caption = "Summe",
                                       .expression = "Menge",
                                       .art = GridSpaltenArt::Zahl});
    view.setSourceModel(&model);
    IniDatei ini(iniPfad("posi"));
    view.moveColumn(summe, 0); // the user moved the computed column
    View_SpeichereEinstellungen(&view, ini, true, true);
    // Save and load run on the same view, so any change after the load comes from the restore
    // itself.
    View_LadeEinstellungen(&view, ini);
    QCOMPARE(view.visualIndex(summe), 0);
    QCOMPARE(view.column(summe).expression, QString("Preis*Menge"));
    // The computed value 7 is shown with a comma as the decimal separator and one decimal place.
    QCOMPARE(view.proxy()->displayText(0, summe), QString("7,0"));
    // Both columns captioned "Summe" take the first designed entry of that caption.
    QCOMPARE(view.column(zweite).expression, QString("Preis*Menge"));
    QVERIFY(!view.isColumnVisible(quirn));
    QVERIFY(!view.column(quirn).customizable);
    QVERIFY(view.column(quirn).fieldName.isEmpty());
}

void TstGridUtil::rowHeightAndExpandOnActiveView() {
    GridFixture f;
    // Each call flips cellAutoHeight, so two calls bring it back to false.
    View_ZellenhoeheUmschalten(&f.view);
    QVERIFY(f.view.cellAutoHeight());
    View_ZellenhoeheUmschalten(&f.view);
    QVERIFY(!f.view.cellAutoHeight());

    // The grid actions reach the grid's active view.
    Grid grid;
    // This view gets no model and never becomes active. It shows that the actions touch only the
    // view chosen with setActiveView, not the first or the last one added.
    auto *andere = grid.addView(new GridView);
    GridRowsModel model;
    model.setRows({"art"}, {{"Q"}, {"A"}, {"A"}});
    auto *aktiv = grid.addView(new GridView);
    const int art = aktiv->addColumn({.name = "Art", .fieldName = "Art"});
    aktiv->setSourceModel(&model);
    aktiv->setGroupColumns({art});
    grid.setActiveView(aktiv);
    Gitter_Aufklappen(&grid, true);
    // Two groups (Q and A) plus the 3 data rows give 5 visible rows.
    QCOMPARE(aktiv->viewRowCount(), 2 + 3);
    Gitter_AllesZuklappen(&grid);
    // Collapsed, only the 2 group rows remain.
    QCOMPARE(aktiv->viewRowCount(), 2);
    // Starting from the collapsed state, a false argument also opens all 5 rows.
    Gitter_Aufklappen(&grid, false);
    QCOMPARE(aktiv->viewRowCount(), 5);
    QCOMPARE(andere->viewRowCount(), 0);
    Gitter_AllesZuklappen(nullptr); // no active grid: nothing happens
}

// Zero, negative, unknown-field and missing-value rows all return false and leave the current
// record at 0.
void TstGridUtil::sucheUndMarkiere_data() {
    QTest::addColumn<QString>("feld");
    QTest::addColumn<int>("wert");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("gefunden");
    QTest::addColumn<int>("aktuell"); // the current record afterwards (source row)
    QTest::newRow("zero") << "LFDNR" << 0 << "" << false << 0;
    QTest::newRow("negative") << "LFDNR" << -3 << "" << false << 0;
    QTest::newRow("unknown field") << "XYZ" << 3 << "" << false << 0;
    QTest::newRow("no such value") << "LFDNR" << 99 << "" << false << 0;
    // LFDNR 3 sits at source row 2. The call reports true and makes that row current.
    QTest::newRow("found and shown") << "LFDNR" << 3 << "" << true << 2;
    // The record is found and becomes current (row 2), but the find text "zander" hides it from
    // the view, so the call reports false.
    QTest::newRow("found, filtered out") << "LFDNR" << 3 << "zander" << false << 2;
}

void TstGridUtil::sucheUndMarkiere() {
    QFETCH(QString, feld);
    QFETCH(int, wert);
    QFETCH(QString, findText);
    QFETCH(bool, gefunden);
    QFETCH(int, aktuell);
    GridFixture f;
    f.view.setFindText(findText);
    // The current record starts at 0, so the failing rows can check that it did not move.
    f.view.setCurrentRecord(0);
    QCOMPARE(View_SucheUndMarkiere(&f.view, feld, wert), gefunden);
    QCOMPARE(f.view.currentRecord(), aktuell);
    if (gefunden) {
        // On success the found row is the only selected row and also the focused one. The tree's
        // current index maps back to the same source row.
        QCOMPARE(f.view.selectedRowIndexes(), QList<int>{f.view.focusedRowIndex()});
        QCOMPARE(f.view.proxy()->sourceRow(f.view.treeView()->currentIndex()), aktuell);
    }
}

// Rows give only text and needle. The expected answer is computed in enthaelt from
// QString::contains, so no result column is needed.
void TstGridUtil::enthaelt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("gesucht");
    const QString deseret = QString::fromUcs4(U"Haus \U00010400x"); // folds outside the plane
    const struct {
        const char *name;
        QString text, gesucht;
    } faelle[] = {
        {"ASCII, any case", "Müller 12", "MÜLLER 12"},
        {"umlaut", "Ärztehaus Nord", "ärzte"},
        {"sharp s is no ss", "Straße", "STRASSE"},
        {"sharp s itself", "STRAßE", "straße"},
        {"final sigma", "ΟΔΟΣ", "οδος"},
        {"sigma folds to one", "οδος", "ΟΔΟΣ"},
        {"Kelvin sign", "300 \u212A", "k"},
        {"at the end", "Projekt 4711", "4711"},
        {"longer than the text", "Meier", "Meierhof"},
        {"partial match then a match", "mümümüller", "müller"},
        {"empty needle", "Zander", ""},
        {"empty text", "", "a"},
        {"no match", "Becker", "x"},
        {"outside the plane, matched", deseret, QString::fromUcs4(U"\U00010428X")},
        {"outside the plane, unmatched", deseret, QString::fromUcs4(U"\U00010429")},
        {"text outside the plane, needle inside", deseret, "X"},
        {"text outside the plane, no match across it", deseret, "s x"},
    };
    // The row name comes from the case's char pointer; the two strings become the data columns.
    for (const auto &f : faelle)
        QTest::newRow(f.name) << f.text << f.gesucht;
}

// The find panel's match gives the answer of a case-insensitive QString search.
void TstGridUtil::enthaelt() {
    QFETCH(QString, text);
    QFETCH(QString, gesucht);
    // The needle goes through gridGefaltet first and the text is passed unchanged. The result must
    // equal Qt's case-insensitive contains on every row, including an empty needle or an empty
    // text.
    QCOMPARE(gridEnthaelt(text, gridGefaltet(gesucht)),
             text.contains(gesucht, Qt::CaseInsensitive));
}

// The find panel matches a needle of the basic plane unit by unit, which
// holds because case folding never moves a character out of its plane.
void TstGridUtil::faltenBleibtInDerEbene() {
    // Walks every code point from 0 to QChar::LastValidCodePoint. It collects any whose
    // case-folded form needs surrogates when the code point itself does not, or the other way
    // round. The list must stay empty.
    QList<char32_t> wechseln;
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c)
        if (QChar::requiresSurrogates(QChar::toCaseFolded(c)) != QChar::requiresSurrogates(c))
            wechseln << c;
    QCOMPARE(wechseln, QList<char32_t>{});
}

// Entries 0 to 10 expect plain black or white. Entries 11 to 13 expect the bitwise complement of
// their colour, for example 0x203040 becomes 0xDFCFBF.
void TstGridUtil::kontrastfarbe_data() {
    QTest::addColumn<int>("eintrag");
    QTest::addColumn<QColor>("erwartet");
    const QColor schwarz(0, 0, 0), weiss(255, 255, 255);
    for (int i : {0, 1, 2, 4, 6, 7, 8, 9})
        QTest::addRow("entry %d", i) << i << schwarz;
    for (int i : {3, 5, 10})
        QTest::addRow("entry %d", i) << i << weiss;
    for (int i : {11, 12, 13}) {
        // Masking to 24 bits drops the alpha byte, so the complement flips only red, green and
        // blue.
        const QRgb rgb = Farben[i].rgb() & 0xFFFFFF;
        QTest::addRow("entry %d complement", i) << i << QColor::fromRgb(~rgb & 0xFFFFFF);
    }
}

void TstGridUtil::kontrastfarbe() {
    QFETCH(int, eintrag);
    QFETCH(QColor, erwartet);
    // Only rgb() values are compared, so two colours with the same channels match however each
    // QColor was built.
    QCOMPARE(Kontrastfarbe(Farben[eintrag]).rgb(), erwartet.rgb());
}

void TstGridUtil::wertFarbe_data() {
    QTest::addColumn<QVariant>("wert");
    QTest::addColumn<QVariant>("vergleich");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("gemalt");
    QTest::newRow("text equal") << QVariant("Q") << QVariant("Q") << "=" << true;
    QTest::newRow("text differs") << QVariant("A") << QVariant("Q") << "=" << false;
    QTest::newRow("number equal") << QVariant(4) << QVariant(4) << "=" << true;
    // Text "4" counts as equal to the number 4.
    QTest::newRow("numeric text equal") << QVariant("4") << QVariant(4) << "=" << true;
    QTest::newRow("greater") << QVariant(5) << QVariant(4) << ">" << true;
    QTest::newRow("greater or equal") << QVariant(4) << QVariant(4) << ">=" << true;
    QTest::newRow("less") << QVariant(3) << QVariant(4) << "<" << true;
    QTest::newRow("less or equal, no") << QVariant(5) << QVariant(4) << "<=" << false;
    QTest::newRow("not equal") << QVariant(1) << QVariant(2) << "<>" << true;
    // A compare value of true matches the value 1 but not 0.
    QTest::newRow("smallint flag is true") << QVariant(1) << QVariant(true) << "=" << true;
    QTest::newRow("smallint flag is false") << QVariant(0) << QVariant(true) << "=" << false;
    // Empty text and a null value never get a brush, whatever the operator.
    QTest::newRow("empty never painted") << QVariant("") << QVariant("") << "=" << false;
    QTest::newRow("null never painted") << QVariant() << QVariant(1) << "<>" << false;
    QTest::newRow("inCList member") << QVariant(2) << QVariant("2,3") << "inCList" << true;
    // 23 is not in "2,3", so inCList matches whole list entries and not the start of an entry.
    QTest::newRow("inCList not a prefix") << QVariant(23) << QVariant("2,3") << "inCList" << false;
    QTest::newRow("inCList ignores case") << QVariant("q") << QVariant("Q,A") << "inCList" << true;
    // An operator outside the known set paints nothing.
    QTest::newRow("unknown operator") << QVariant(4) << QVariant(4) << "==" << false;
}

void TstGridUtil::wertFarbe() {
    QFETCH(QVariant, wert);
    QFETCH(QVariant, vergleich);
    QFETCH(QString, op);
    QFETCH(bool, gemalt);
    GridFixture f;
    GridCanvas canvas;
    // A cell of the art column in row 0 that holds the row's value.
    const GridZelle zelle{&f.view, f.art, 0, wert, {}};
    // The key is given in upper case ("ART") but still reaches the cell's column.
    Zelle_WertFarbe(zelle, "ART", vergleich, canvas, Farben[1], op);
    QCOMPARE(canvas.brush.isValid(), gemalt);
    if (gemalt) {
        QCOMPARE(canvas.brush, Farben[1]);
        // On a match the font is black, which kontrastfarbe_data lists as the contrast colour of
        // entry 1.
        QCOMPARE(canvas.font, QColor(0, 0, 0));
    }
    GridCanvas andere; // another column's key never matches
    Zelle_WertFarbe(zelle, "Status", vergleich, andere, Farben[1], op);
    QVERIFY(!andere.brush.isValid());
}

// A value of 1 or "1" gives Farben[4]; 0 or null gives Farben[10]. The font is always the contrast
// colour of the chosen fill.
void TstGridUtil::boolFarbe() {
    GridFixture f;
    const struct {
        QVariant wert;
        QColor erwartet;
    } faelle[] = {{1, Farben[4]}, {"1", Farben[4]}, {0, Farben[10]}, {QVariant(), Farben[10]}};
    for (const auto &fall : faelle) {
        GridCanvas canvas;
        Zelle_BoolFarbe({&f.view, f.bezahlt, 0, fall.wert, {}}, canvas, "r_bezahlt");
        QCOMPARE(canvas.brush, fall.erwartet);
        QCOMPARE(canvas.font, Kontrastfarbe(fall.erwartet));
    }
    GridCanvas ohneAlternative;
    // With value 0, this form leaves the cell without a brush.
    Zelle_BoolFarbeExt({&f.view, f.bezahlt, 0, 0, {}}, "R_Bezahlt", ohneAlternative, Farben[4],
                       QColor(0, 0, 0));
    QVERIFY(!ohneAlternative.brush.isValid());
    // A computed column is matched by its caption.
    const int summe = f.view.addColumn(
        {.name = "S", .caption = "Summe", .expression = "Netto*1", .art = GridSpaltenArt::Zahl});
    GridCanvas berechnet;
    // The computed column has no field name. The key "SUMME" matches its caption "Summe", and the
    // value 1 gives Farben[4].
    Zelle_BoolFarbe({&f.view, summe, 0, 1, {}}, berechnet, "SUMME");
    QCOMPARE(berechnet.brush, Farben[4]);
}

void TstGridUtil::editierFarbe() {
    GridFixture f;
    // Only the net column is marked read-only, in the proxy's column data.
    f.view.proxy()->column(f.netto).editable = false;
    GridCanvas canvas;
    // While the view itself does not allow editing, even an editable column gets no brush.
    Zelle_EditierFarbe({&f.view, f.kunde, 0, "x", {}}, canvas, false, {});
    QVERIFY(!canvas.brush.isValid()); // the view does not allow editing
    f.view.setEditable(true);
    Zelle_EditierFarbe({&f.view, f.kunde, 0, "x", {}}, canvas, false, {});
    // An editable cell in an editable view gets Farben[11] and that colour's contrast font.
    QCOMPARE(canvas.brush, Farben[11]);
    QCOMPARE(canvas.font, Kontrastfarbe(Farben[11]));
    GridCanvas lesen;
    Zelle_EditierFarbe({&f.view, f.netto, 0, "1", {}}, lesen, false, {});
    QVERIFY(!lesen.brush.isValid());
    // The read-only net cell is painted, with Farben[12], only when the fourth argument is true.
    Zelle_EditierFarbe({&f.view, f.netto, 0, "1", {}}, lesen, true, {});
    QCOMPARE(lesen.brush, Farben[12]);
    GridCanvas anderesFeld;
    // With "Netto" as the last argument, the customer cell stays unpainted.
    Zelle_EditierFarbe({&f.view, f.kunde, 0, "x", {}}, anderesFeld, false, "Netto");
    QVERIFY(!anderesFeld.brush.isValid());
}

void TstGridUtil::painterColoursTheDrawnCell() {
    GridFixture f;
    f.view.setCustomDraw([](const GridZelle &zelle, GridCanvas &canvas) {
        Zelle_WertFarbe(zelle, "Art", "Q", canvas, Farben[1], "=");
    });
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QTreeView *baum = f.view.treeView();
    // Selection and the current index are cleared so that no highlight covers the fill being
    // sampled.
    baum->clearSelection();
    baum->selectionModel()->clearCurrentIndex();
    const QImage bild = baum->viewport()->grab().toImage();
    const auto farbeBei = [&](int zeile, int spalte) {
        const QRect r = baum->visualRect(f.view.proxy()->index(zeile, spalte));
        // Reads one pixel two pixels in from the cell's right edge, on its middle line. The test
        // takes the cell's fill from that spot.
        return QColor(bild.pixel(r.right() - 2, r.center().y())).rgb();
    };
    QCOMPARE(farbeBei(0, f.art), Farben[1].rgb());    // Müller: a quote
    QVERIFY(farbeBei(1, f.art) != Farben[1].rgb());   // meier: an order
    QVERIFY(farbeBei(0, f.kunde) != Farben[1].rgb()); // only the matching column's cell
}

QTEST_MAIN(TstGridUtil)
#include "tst_gridutil.moc"
