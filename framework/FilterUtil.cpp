/*
 * Turns filter input into SQL condition text whose values travel as named, bound parameters.
 * Filter_ErzeugeBedingung cleans the input and splits a list value with listenEintraege. It hands
 * each value to Filter_WertEinsetzen, which fills the template's placeholders through
 * ersetzeOhneFall and draws parameter names from the caller's TParameterNummern, so one counter
 * must serve a whole statement. Pre-filter combo boxes keep one SQL line per item in a dynamic
 * property, appended by VorFilter_Add and split again by VorFilter_Zeilen. FilterBaum_SQLErzeugen
 * walks a ticked filter tree and appends one SQL line for each node that yields one.
 */
#include "framework/FilterUtil.h"

#include "core/Utils.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTreeWidget>
#include <functional>

namespace {

// Dynamic property on the combo box that holds its SQL lines joined by CRLF.
const char *const SqlZeilenEigenschaft = "VorFilterSQL";
const QString CrLf = QStringLiteral("\r\n");

// The items of a marker list: only the marker separates; a quoted item runs to its
// closing quote ("" inside stands for one) and loses its quotes.
QStringList listenEintraege(const QString &wert, QChar marker) {
    QStringList eintraege;
    const qsizetype n = wert.size();
    qsizetype i = 0;
    // For marker '&', "a&b"&c gives ["a&b", "c"], a&c& gives ["a", "c", ""], and an empty value
    // gives one empty item.
    while (true) {
        if (i < n && wert[i] == u'"') {
            QString zitat;
            // An unclosed quote takes the rest of the value as its item; the indexOf below then
            // finds no marker and the loop ends.
            for (++i; i < n; ++i) {
                if (wert[i] != u'"') {
                    zitat += wert[i];
                } else if (i + 1 < n && wert[i + 1] == u'"') {
                    zitat += u'"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            eintraege << zitat;
            // Text between the closing quote and the next marker is an item of its own.
            const qsizetype naechster = wert.indexOf(marker, i);
            const QString rest = wert.mid(i, naechster < 0 ? -1 : naechster - i);
            if (!rest.isEmpty())
                eintraege << rest;
            if (naechster < 0)
                break;
            i = naechster + 1;
            continue;
        }
        // An unquoted item runs to the next marker or to the end, so a trailing marker adds an
        // empty last item.
        const qsizetype naechster = wert.indexOf(marker, i);
        eintraege << wert.mid(i, naechster < 0 ? -1 : naechster - i);
        if (naechster < 0)
            break;
        i = naechster + 1;
    }
    return eintraege;
}

// Each case-insensitive match is replaced by a fresh result of neu, called once per match from
// left to right. The search resumes after the inserted text, so a replacement that contains the
// pattern is never matched again.
QString ersetzeOhneFall(QString text, const QString &muster, const std::function<QString()> &neu) {
    for (qsizetype pos = text.indexOf(muster, 0, Qt::CaseInsensitive); pos >= 0;
         pos = text.indexOf(muster, pos, Qt::CaseInsensitive)) {
        const QString ersatz = neu();
        text.replace(pos, muster.size(), ersatz);
        pos += ersatz.size();
    }
    return text;
}

} // namespace

// Plain concatenation: the caller adds any separator text before appending.
void TFilterBedingung::anhaengen(const TFilterBedingung &andere) {
    text += andere.text;
    parameter += andere.parameter;
}

QStringList VorFilter_Zeilen(const QComboBox *combo) {
    // Each VorFilter_Add ends its line with CRLF, so the split leaves one empty last element,
    // dropped below; an unset property splits into [""] and gives an empty list.
    QStringList zeilen = combo->property(SqlZeilenEigenschaft).toString().split(CrLf);
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

void VorFilter_Setzen(QComboBox *combo, const QString &zeilenText) {
    combo->setProperty(SqlZeilenEigenschaft, zeilenText);
}

void VorFilter_Add(QComboBox *combo, const QString &name, const QString &sql) {
    combo->addItem(name);
    // Adding the item and its line together keeps line i belonging to item i.
    VorFilter_Setzen(combo, combo->property(SqlZeilenEigenschaft).toString() + sql + CrLf);
}

TFilterBedingung Filter_WertEinsetzen(const QString &vorlage, const QString &wert,
                                      TParameterNummern &nummern) {
    TFilterBedingung ergebnis;
    // Each "~likeV~" gets its own parameter, and these are numbered before the shared "~V~" one.
    QString text = ersetzeOhneFall(vorlage, QStringLiteral("~likeV~"), [&] {
        const QString name = nummern.neu();
        ergebnis.parameter << qMakePair(name, u'%' + wert + u'%');
        return QStringLiteral("ILIKE (%1) ESCAPE ''").arg(name);
    });
    // Every "~V~" of one instance refers to the same value.
    QString wertName;
    // With a fresh counter, "a ~likeV~ or b = ~V~ or c = ~v~" and value w give "a ILIKE (:fp1)
    // ESCAPE '' or b = :fp2 or c = :fp2" with parameters (:fp1, %w%) and (:fp2, w); without any
    // "~V~" no value parameter is added.
    text = ersetzeOhneFall(text, QStringLiteral("~V~"), [&] {
        if (wertName.isEmpty()) {
            wertName = nummern.neu();
            ergebnis.parameter << qMakePair(wertName, wert);
        }
        return wertName;
    });
    ergebnis.text = text;
    return ergebnis;
}

TFilterBedingung Filter_ErzeugeBedingung(const QString &vorlage, const QString &eingabe,
                                         TParameterNummern &nummern) {
    QString wert = Ohne_Randzeichen(eingabe);
    // Longer runs go first: "a&&&b" becomes "ab", whereas removing "&&" first would leave "a&b".
    for (const QString &doppelt :
         {QStringLiteral("&&&"), QStringLiteral("&&"), QStringLiteral("%%%"), QStringLiteral("%%")})
        wert.remove(doppelt);
    // Nothing left gives an empty condition with no parameters.
    if (wert.isEmpty())
        return {};
    // A first character "&" joins the items with AND, "%" with OR; anything else is one plain
    // value.
    const QChar marker = wert[0];
    const bool liste = marker == u'&' || marker == u'%';
    // The value is kept as typed: it travels as a bound parameter and changes no SQL.
    if (liste)
        wert.remove(0, 1);
    if (!liste)
        return Filter_WertEinsetzen(vorlage, wert, nummern);

    TFilterBedingung ergebnis;
    // Template " and x = ~V~" with "%1%2" gives " and ((1=1  and x = :fp1) or (1=1  and x =
    // :fp2))".
    for (const QString &eintrag : listenEintraege(wert, marker)) {
        const QString item = eintrag.trimmed();
        if (item.isEmpty())
            continue;
        // The joiner goes in only after a term, so skipped blank items leave no dangling and/or.
        if (!ergebnis.isEmpty())
            ergebnis.text += marker == u'&' ? QStringLiteral(" and ") : QStringLiteral(" or ");
        // "1=1 " gives a template that starts with an operator such as "and" a left operand inside
        // the parentheses.
        ergebnis.text += QStringLiteral("(1=1 ");
        ergebnis.anhaengen(Filter_WertEinsetzen(vorlage, item, nummern));
        ergebnis.text += u')';
    }
    // When every item is blank, such as for the input "&", the result stays empty instead of " and
    // ()".
    if (!ergebnis.text.trimmed().isEmpty())
        ergebnis.text = QStringLiteral(" and (") + ergebnis.text + u')';
    return ergebnis;
}

// Node types: 1 fills its on text with the ticked child ids, 2 picks the on or off text by its own
// tick, 3 fills its on text with the sum of the ticked child ids. Lines are appended to zeilen,
// which is not cleared first.
bool FilterBaum_SQLErzeugen(const QTreeWidget *baum, QStringList &zeilen) {
    auto ersetzeErstes = [](QString vorlage, const QString &wert) {
        const qsizetype pos = vorlage.indexOf(QStringLiteral("~V~"));
        if (pos >= 0)
            vorlage.replace(pos, 3, wert);
        return vorlage;
    };
    auto tick = [](const QTreeWidgetItem *k) { return k->checkState(FB_Name) == Qt::Checked; };
    // A stack with reverse pushes visits nodes in pre-order, top to bottom as shown in the tree.
    QList<const QTreeWidgetItem *> offen;
    for (int i = baum->topLevelItemCount() - 1; i >= 0; --i)
        offen << baum->topLevelItem(i);
    while (!offen.isEmpty()) {
        const QTreeWidgetItem *knoten = offen.takeLast();
        for (int i = knoten->childCount() - 1; i >= 0; --i)
            offen << knoten->child(i);
        // An empty type text is passed as a null variant with default 0; types other than 1 to 3
        // add no line, but their children are still visited.
        const int typ = VarToIntDef(
            knoten->text(FB_Typ).isEmpty() ? QVariant() : QVariant(knoten->text(FB_Typ)), 0);
        const QString an = knoten->text(FB_SQL_on);
        // Ticked children with ids 4 and 7 turn "id in (~V~)" into "id in (4,7)"; a ticked child
        // with no id counts as 0.
        if (typ == 1) {
            QStringList ids;
            auto id = [](const QTreeWidgetItem *k) {
                return k->text(FB_ID).isEmpty() ? QStringLiteral("0") : k->text(FB_ID);
            };
            for (int i = 0; i < knoten->childCount(); ++i) {
                const QTreeWidgetItem *kind = knoten->child(i);
                // A child that has children contributes only its ticked children, one level down;
                // its own tick is not read.
                if (kind->childCount() > 0) {
                    for (int j = 0; j < kind->childCount(); ++j)
                        if (tick(kind->child(j)))
                            ids << id(kind->child(j));
                } else if (tick(kind)) {
                    ids << id(kind);
                }
            }
            // ersetzeErstes fills only the first "~V~", matched case-sensitively, unlike
            // Filter_WertEinsetzen.
            if (!an.isEmpty() && !ids.isEmpty())
                zeilen << ersetzeErstes(an, ids.join(u','));
        } else if (typ == 2) {
            // A ticked node gives its on text, an unticked one its off text; an empty text adds
            // nothing.
            const QString text = tick(knoten) ? an : knoten->text(FB_SQL_off);
            if (!text.isEmpty())
                zeilen << text;
        } else if (typ == 3) {
            // Ticked children with ids 1 and 4 give 5, which replaces the "~V~"; a sum of 0 adds
            // no line.
            int summe = 0;
            for (int i = 0; i < knoten->childCount(); ++i) {
                const QTreeWidgetItem *kind = knoten->child(i);
                if (tick(kind))
                    summe += VarToIntDef(
                        kind->text(FB_ID).isEmpty() ? QVariant() : QVariant(kind->text(FB_ID)), 0);
            }
            if (summe > 0)
                zeilen << ersetzeErstes(an, QString::number(summe));
        }
    }
    return true;
}
