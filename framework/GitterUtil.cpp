/*
 * Saves and restores a grid view's layout in an IniDatei section named after the view, and offers
 * the bar actions the forms call: XLSX export, row-height toggle, expand and collapse, and hiding
 * a column. It also finds a row by key and selects it. The cell painters compare a cell with a
 * field name and a value and colour the canvas through malen, which always pairs the background
 * with Kontrastfarbe's text colour. A view's tag steers persistence: -1 keeps nothing and erases
 * the section on save, -2 keeps the layout without filter and summary.
 */
#include "framework/GitterUtil.h"
#include "core/Data_Lookup.h"
#include <QAction>
#include <QLineEdit>

#include "core/Global.h"
#include "core/Utils.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/GridXlsxExport.h"
#include "platform/IniDatei.h"

#include <QDate>
#include <QDateTime>

namespace {

// Key names inside the view's section; save and load must use the same five.
const QString MitFilter = QStringLiteral("mitFilter");
const QString MitSummary = QStringLiteral("mitSummary");
const QString Stream = QStringLiteral("Stream");
const QString CellAutoHeight = QStringLiteral("CellAutoHeight");
const QString DateGrouping = QStringLiteral("DateGrouping");

struct RViewColumnProp {
    QString ColumnName;
    QString ColumnCaption;
    QString Expression;
};

// Invalid, NULL and empty text all count as empty; the painters skip empty cells.
bool leer(const QVariant &wert) {
    return !wert.isValid() || wert.isNull() || wert.toString().isEmpty();
}

// Variant comparison of a cell's value (left) with a comparison value (right):
// Booleans by truth, numbers by value, dates by date, anything else as text.
std::optional<int> vergleiche(const QVariant &links, const QVariant &rechts) {
    // Booleans win first: if either side is a bool, both are reduced to truth, so true against
    // false gives 1.
    if (links.typeId() == QMetaType::Bool || rechts.typeId() == QMetaType::Bool) {
        const bool a = gridWahr(links), b = gridWahr(rechts);
        return a == b ? 0 : (a ? 1 : -1);
    }
    const bool datumL =
        links.typeId() == QMetaType::QDate || links.typeId() == QMetaType::QDateTime;
    const bool datumR =
        rechts.typeId() == QMetaType::QDate || rechts.typeId() == QMetaType::QDateTime;
    // Dates only when both sides are dates; a QDate is taken at the start of its day, so it equals
    // a QDateTime at midnight of that day and is less than one at noon.
    if (datumL && datumR) {
        const QDateTime a =
            links.typeId() == QMetaType::QDate ? links.toDate().startOfDay() : links.toDateTime();
        const QDateTime b = rechts.typeId() == QMetaType::QDate ? rechts.toDate().startOfDay()
                                                                : rechts.toDateTime();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Numbers next, when both sides yield one: 10 against 9 gives 1, whereas as text "10" sorts
    // before "9" and would give -1.
    const auto a = GridZahl::aus(links), b = GridZahl::aus(rechts);
    if (a && b)
        return *a < *b ? -1 : (*b < *a ? 1 : 0);
    const int c = links.toString().compare(rechts.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Matches the column's paint key, not its field name, ignoring case; a cell without a view or
// column never matches.
bool spaltenSchluesselPasst(const GridZelle &zelle, const QString &feldName) {
    if (!zelle.view || zelle.column < 0)
        return false;
    return zelle.view->column(zelle.column).paintKey().compare(feldName, Qt::CaseInsensitive) == 0;
}

void malen(GridCanvas &canvas, const QColor &farbe) {
    canvas.brush = farbe;
    canvas.font = Kontrastfarbe(farbe);
}

} // namespace

void View_SpeichereEinstellungen(GridView *view, IniDatei &ini, bool mitFilter, bool mitSummary) {
    const QString abschnitt = view->objectName();
    // Tag -1 means the view keeps no settings, so any stale section is removed.
    if (view->tag() == -1) {
        ini.eraseSection(abschnitt);
        return;
    }
    // Tag -2 forces filter and summary off, even when the caller asks for them.
    const bool filter = mitFilter && view->tag() != -2;
    const bool summary = mitSummary && view->tag() != -2;
    ini.writeBool(abschnitt, MitFilter, filter);
    ini.writeBool(abschnitt, MitSummary, summary);
    ini.writeBinary(abschnitt, Stream, view->saveLayout(filter, summary));
    ini.writeBool(abschnitt, CellAutoHeight, view->cellAutoHeight());
    ini.writeInteger(abschnitt, DateGrouping, view->dateGrouping());
}

void View_LadeEinstellungen(GridView *view, IniDatei &ini) {
    if (view->tag() == -1)
        return;
    const QString abschnitt = view->objectName();
    // Filter and summary are restored only as they were saved, defaulting to off.
    const bool filter = view->tag() != -2 && ini.readBool(abschnitt, MitFilter, false);
    const bool summary = view->tag() != -2 && ini.readBool(abschnitt, MitSummary, false);
    // Every change below is bracketed by begin/endUpdate on the proxy, so the view refreshes once.
    view->proxy()->beginUpdate();

    // Captured before restoreLayout, because the stream may overwrite the columns' expressions.
    QVector<RViewColumnProp> design;
    for (int i = 0; i < view->columnCount(); ++i)
        design.push_back(
            {view->column(i).fieldName, view->column(i).caption, view->column(i).expression});

    // A stream that is not readable (bad hex, a broken or foreign layout) is ignored:
    // the view keeps its design and the remaining steps still apply.
    if (const auto stream = ini.readBinary(abschnitt, Stream); stream && !stream->isEmpty())
        view->restoreLayout(*stream, filter, summary);

    view->setCellAutoHeight(ini.readBool(abschnitt, CellAutoHeight, view->cellAutoHeight()));
    const int gruppierung = ini.readInteger(abschnitt, DateGrouping, view->dateGrouping());
    // Out-of-range groupings from the file are ignored and the current one stays.
    if (gruppierung >= 0 && gruppierung <= 6)
        view->setDateGrouping(gruppierung);

    for (int i : view->columnsInOrder()) {
        const GridColumn &s = view->column(i);
        // Marker columns are hidden and skipped; the remaining unbound columns take back their
        // designed expression, matched by caption, the first match winning.
        if (s.name.toUpper().contains(QString::fromUtf16(SpaltenMarker))) {
            Spalte_Verstecken(view, i);
            continue;
        }
        if (!s.fieldName.isEmpty())
            continue;
        for (const RViewColumnProp &p : std::as_const(design))
            if (p.ColumnCaption == s.caption) {
                view->setColumnExpression(i, p.Expression);
                break;
            }
    }
    view->proxy()->endUpdate();
}

QString Gitter_ExportXLSX(QObject *objekt) {
    const QString pfad =
        Datei_Name_Frei(QStringLiteral("GitterExport.xlsx"), QString(), false, false);
    auto *grid = qobject_cast<Grid *>(objekt);
    // A non-grid object skips the export and the error message, yet the file is still opened and
    // an empty path returned.
    if (grid && grid->activeView()) {
        QString fehler;
        if (pfad.isEmpty() || !gridXlsxSchreiben(*grid->activeView(), pfad, &fehler)) {
            Meldung_Fehler(QStringLiteral("Die Tabelle konnte nicht exportiert werden.\r\n") +
                           (fehler.isEmpty() ? RLWL.TEMP : fehler));
            return {};
        }
    }
    Datei_Oeffnen(pfad, false);
    return grid ? pfad : QString();
}

void View_ZellenhoeheUmschalten(GridView *view) {
    if (view)
        view->setCellAutoHeight(!view->cellAutoHeight());
}

void Gitter_Aufklappen(Grid *grid, bool alleEbenen) {
    if (grid)
        View_Aufklappen(grid->activeView(), alleEbenen);
}

void View_Aufklappen(GridView *view, bool alleEbenen) {
    if (!view)
        return;
    // True expands every level, false only the next one.
    if (alleEbenen)
        view->expandAll();
    else
        view->expandOneLevel();
}

void Gitter_AllesZuklappen(Grid *grid) {
    if (grid)
        View_AllesZuklappen(grid->activeView());
}

void View_AllesZuklappen(GridView *view) {
    if (view)
        view->collapseAll();
}

// Besides hiding, the column is taken out of customizing and unbound from its field.
void Spalte_Verstecken(GridView *view, int spalte) {
    view->setColumnVisible(spalte, false);
    view->setColumnCustomizable(spalte, false);
    view->setColumnFieldName(spalte, QString());
}

bool View_SucheUndMarkiere(GridView *view, const QString &feldName, int wert) {
    // Keys of 0 or below never match.
    if (wert <= 0 || !view || !view->sourceModel() || feldName.isEmpty())
        return false;
    // The field is looked up in the source model, and rows are scanned there in source order; the
    // first row whose value converts to the key wins.
    const int feld = view->proxy()->sourceFieldColumn(feldName);
    if (feld < 0)
        return false;
    QAbstractItemModel *quelle = view->sourceModel();
    for (int r = 0; r < quelle->rowCount(); ++r) {
        bool ok = false;
        const qlonglong v = quelle->data(quelle->index(r, feld), Qt::EditRole).toLongLong(&ok);
        if (!ok || v != wert)
            continue;
        // The source row becomes current; the selection then uses the view's own row index of that
        // record, which differs from the source row once sorted or grouped.
        if (!view->setCurrentRecord(r))
            return false;
        const int zeile = view->focusedRowIndex();
        if (zeile < 0)
            return false;
        view->selectRows(zeile, 1);
        return true;
    }
    return false;
}

void Zelle_EditierFarbe(const GridZelle &zelle, GridCanvas &canvas, bool nichtEditierbar,
                        const QString &feldName) {
    if (!zelle.view || !zelle.view->isEditable())
        return;
    const GridColumn &s = zelle.view->column(zelle.column);
    // An empty field name applies to every column; the comparison ignores case.
    if (!feldName.isEmpty() && s.fieldName.toLower() != feldName.toLower())
        return;
    // Two modes: false paints editable columns with the hint colour, true paints read-only columns
    // with the menu colour; other columns stay as they are.
    if (!nichtEditierbar && s.editable)
        malen(canvas, Farben[Farbe::Hinweisgrund]);
    else if (nichtEditierbar && !s.editable)
        malen(canvas, Farben[Farbe::Menuegrund]);
}

void Zelle_BoolFarbe(const GridZelle &zelle, GridCanvas &canvas, const QString &feldName) {
    Zelle_BoolFarbeExt(zelle, feldName, canvas, Farben[Farbe::Blassgruen], Farben[Farbe::Grau]);
}

void Zelle_BoolFarbeExt(const GridZelle &zelle, const QString &feldName, GridCanvas &canvas,
                        const QColor &farbe, const QColor &alternativFarbe) {
    if (!spaltenSchluesselPasst(zelle, feldName))
        return;
    // Only a non-empty true value takes the main colour; empty or false cells take the alternative
    // colour.
    if (!leer(zelle.value) && gridWahr(zelle.value))
        malen(canvas, farbe);
    else if (alternativFarbe.isValid() && (alternativFarbe.rgb() & 0xFFFFFF) != 0)
        malen(canvas, alternativFarbe); // black stands for "no alternative colour"
}

void Zelle_WertFarbe(const GridZelle &zelle, const QString &feldName,
                     const QVariant &vergleichsWert, GridCanvas &canvas, const QColor &farbe,
                     const QString &op) {
    if (!spaltenSchluesselPasst(zelle, feldName) || leer(zelle.value))
        return;
    bool treffer = false;
    // Commas round both sides match whole items only: list "a,bc" with cell "b" gives ",a,bc,"
    // without ",b,", so no match; the comparison ignores case.
    if (op == QStringLiteral("inCList")) {
        const QString liste = u',' + vergleichsWert.toString() + u',';
        treffer = liste.contains(u',' + zelle.value.toString() + u',', Qt::CaseInsensitive);
    } else if (const auto c = vergleiche(zelle.value, vergleichsWert)) {
        if (op == QStringLiteral(">"))
            treffer = *c > 0;
        else if (op == QStringLiteral(">="))
            treffer = *c >= 0;
        else if (op == QStringLiteral("="))
            treffer = *c == 0;
        else if (op == QStringLiteral("<="))
            treffer = *c <= 0;
        else if (op == QStringLiteral("<"))
            treffer = *c < 0;
        else if (op == QStringLiteral("<>"))
            treffer = *c != 0;
    }
    if (treffer)
        malen(canvas, farbe);
}

// Alpha is masked off before comparing.
QColor Kontrastfarbe(const QColor &farbe) {
    const QRgb rgb = farbe.rgb() & 0xFFFFFF;
    using namespace Farbe;
    // The light palette colours get black text, the dark ones white; any other colour gets its
    // bitwise inverse, e.g. 0x336699 gives 0xCC9966.
    for (int i : {Pink, Gelb, Kornblumenblau, Blassgruen, Weiss, Aqua, Pflaume, Koralle})
        if ((Farben[i].rgb() & 0xFFFFFF) == rgb)
            return QColor(0, 0, 0);
    for (int i : {Schiefergrau, Waldgruen, Grau})
        if ((Farben[i].rgb() & 0xFFFFFF) == rgb)
            return QColor(255, 255, 255);
    return QColor::fromRgb(~rgb & 0xFFFFFF);
}

QLineEdit *Zellen_Textfeld(QWidget *eltern, int breite) {
    auto *feld = new QLineEdit(eltern);
    feld->setObjectName(QStringLiteral("BarEditItem_CellAuswahl"));
    feld->setReadOnly(true);
    feld->setFixedWidth(breite);
    feld->setToolTip(QStringLiteral("Inhalt der aktuell selektierten Zelle "));
    QAction *kopieren =
        feld->addAction(TDM_Lookup::ImageList_Basis(Bilder::Kopieren), QLineEdit::TrailingPosition);
    kopieren->setToolTip(QStringLiteral("Text in Zwischenablage kopieren"));
    // The text is read at click time, so the copy holds whatever the field shows then.
    QObject::connect(kopieren, &QAction::triggered, feld,
                     [feld] { Text_In_Zwischenablage(feld->text()); });
    return feld;
}
