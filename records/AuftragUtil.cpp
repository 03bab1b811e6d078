/*
 * Creates orders, invoices and positions through stored procedures, opens them in dialogs, and
 * computes a document's amounts in Dezimal. Creation runs in this order: an optional choice of
 * customer or article, an optional check with Rechnung_kann, then the creating task, whose key
 * must be positive, then a dialog on the new record. The amount functions work on two
 * QSqlTableModel objects: the document in row 0 and its positions. A position's price feeds the
 * document's Summe, and Beleg_Summen derives discount, net, VAT and gross from it.
 */
#include "records/AuftragUtil.h"

#include "core/Fehler.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "framework/ShowModal_Util.h"
#include "output/Beleg_Erstellung_Modal.h"
#include "output/Data_Drucken.h"

#include <QSqlRecord>
#include <QSqlTableModel>
#include <optional>

namespace {

const QString Ok = QStringLiteral("ok");

// The key a creating task hands back, 0 when the call failed or made nothing.
int neuerSchluessel(const QString &prozedur, const QString &task, const QString &namen,
                    const QVariantList &werte) {
    const std::optional<QVariant> antwort =
        F_SP_Return(prozedur, task, namen, werte, 0, QStringLiteral("ReturnInt"));
    // Callers treat any result of zero or less as failure.
    return antwort ? VarToIntDef(*antwort, 0) : 0;
}

// "Rechnung_kann": true on "ok". A refusal is shown as the procedure words it; after a
// failed call its error box has been shown and nothing more is.
bool rechnungKann(const QString &namen, const QVariantList &werte) {
    const std::optional<QVariant> antwort =
        F_SP_Return(QStringLiteral("sp_Rechnung"), QStringLiteral("Rechnung_kann"), namen, werte,
                    QStringLiteral("SP-Fehler"), QStringLiteral("ReturnStr"));
    if (!antwort)
        return false;
    const QString text = antwort->toString();
    if (text == Ok)
        return true;
    Meldung_Warnung(text);
    return false;
}

Dezimal lesen(const QSqlTableModel &m, int zeile, const QString &feld) {
    // A value that Dezimal::aus cannot read counts as a default Dezimal.
    return Dezimal::aus(m.data(m.index(zeile, m.record().indexOf(feld)), Qt::EditRole))
        .value_or(Dezimal());
}

void schreiben(QSqlTableModel &m, int zeile, const QString &feld, const Dezimal &wert) {
    m.setData(m.index(zeile, m.record().indexOf(feld)), wert.text(), Qt::EditRole);
}

bool offen(const QSqlTableModel &m, int zeile) {
    return zeile >= 0 && zeile < m.rowCount();
}

QString betragText(const Dezimal &wert) {
    QString t = wert.text();
    // The sign is dropped so that only the digits before the point are counted.
    if (t.startsWith(u'-'))
        t.remove(0, 1);
    return t;
}

} // namespace

TGesperrterBeleg Beleg_Sperren(int lfdnr) {
    // FOR UPDATE locks the document's row until the surrounding transaction ends. Without a row
    // for lfdnr, a default TGesperrterBeleg is returned; otherwise the flag is true and the state
    // is read from the row.
    QSqlQuery q = SQL_Abfrage(QStringLiteral("SELECT Art, R_Art, Status, Nummer, R_Bezahlt, R_Fibu "
                                             "FROM Auftrag WHERE lfdnr = :lfdnr FOR UPDATE"),
                              {{QStringLiteral("lfdnr"), lfdnr}});
    if (!q.next())
        return {};
    return {true, BelegZustand::aus(q.value(0), [&q](const QString &f) { return q.value(f); })};
}

bool f_Auftrag_Neu() {
    const int kunde = ShowModal_Auswahl(tDetailTyp::tdt_kunden);
    if (kunde == 0)
        return false;
    const int beleg = neuerSchluessel(QStringLiteral("SP_Auftrag"), QStringLiteral("new_Auftrag"),
                                      QStringLiteral("Kunde"), {kunde});
    if (beleg <= 0)
        return false;
    ShowModal_Detail(beleg, tDetailTyp::tdt_Auftrag, QString());
    return true;
}

bool f_Rechnung_Neu(int quelle, QChar art, QChar rArt) {
    int kunde = 0;
    // With a source document, Rechnung_kann must allow the invoice and kunde stays 0; without one,
    // a customer is chosen and quelle 0 goes to the procedure.
    if (quelle != 0) {
        if (!rechnungKann(QStringLiteral("AUFLFDNR,Art,RArt"),
                          {quelle, QString(art), QString(rArt)}))
            return false;
    } else {
        kunde = ShowModal_Auswahl(tDetailTyp::tdt_kunden);
        if (kunde == 0)
            return false;
    }
    const int rechnung = neuerSchluessel(
        QStringLiteral("sp_Rechnung"), QStringLiteral("new_Rechnung"),
        QStringLiteral("Kunde,AUFLFDNR,Art,RArt"), {kunde, quelle, QString(art), QString(rArt)});
    if (rechnung <= 0)
        return false;
    return ShowModal_Detail(rechnung, tDetailTyp::tdt_Rechnung, QStringLiteral("NewRE"));
}

bool f_Rechnung_Korrektur(int rechnung) {
    if (rechnung <= 0)
        return false;
    // The check runs with Art "K" for the invoice to be corrected; the correction is then shown in
    // the document-creation dialog.
    if (!rechnungKann(QStringLiteral("RELFDNR,Art"), {rechnung, QStringLiteral("K")}))
        return false;
    const int korrektur =
        neuerSchluessel(QStringLiteral("sp_Rechnung"), QStringLiteral("Rechnung_Korrektur"),
                        QStringLiteral("RELFDNR"), {rechnung});
    if (korrektur <= 0)
        return false;
    return f_Beleg_Erstellung(korrektur, tDetailTyp::tdt_Rechnung);
}

bool f_Posi_Neu(int beleg) {
    const int artikel = ShowModal_Auswahl(tDetailTyp::tdt_Artikel);
    if (artikel == 0)
        return false;
    // A failed call has shown its box; the caller re-reads either way.
    static_cast<void>(F_SP_Exec(QStringLiteral("SP_Auftrag"), QStringLiteral("Auftrag_add_Posi"),
                                QStringLiteral("AUFLFDNR,ARLFDNR"), {beleg, artikel}));
    // True once an article was chosen, whatever the procedure returned.
    return true;
}

Dezimal f_MwSt_Satz(int mwstArt) {
    // Only MwSt kind 1 reads the rate parameter; every other kind gets a default Dezimal.
    if (mwstArt != 1)
        return Dezimal();
    const QVariant satz = F_Query_ReturnVar(QStringLiteral("MwstSatz"),
                                            QStringLiteral("MRV_parameter"), QString(), 0);
    return Dezimal::aus(satz).value_or(Dezimal());
}

Dezimal Anteil_Gerundet(const Dezimal &wert, const Dezimal &satz) {
    // numeric division keeps at least 16 significant digits and the scale of the money
    // columns (4): only quotients from 10^12 on lose digits, and the server's result
    // with them.
    Dezimal quotient = wert * Dezimal::ausText(QStringLiteral("0.01")).value();
    const QString t = betragText(wert);
    const int punkt = int(t.indexOf(u'.'));
    const int stellen = punkt < 0 ? int(t.size()) : punkt; // digits of the integer part
    // Example: for wert 123456789.50 there are 9 integer digits, gewicht is (9-1)/4 = 2 and erste
    // is the first 9-8 = 1 digit, 1. Being at most 100, erste lowers qGewicht to 1, so a quotient
    // with more places is rounded to max(12, GeldSkala). For 1234567890123 (13 digits), gewicht is
    // 3, erste is 1, qGewicht is 2 and the scale is max(8, GeldSkala).
    if (stellen > 4) {
        const int gewicht = (stellen - 1) / 4; // in base-10000 digits, as numeric counts
        const int erste = t.left(stellen - 4 * gewicht).toInt();
        const int qGewicht = gewicht - (erste <= 100 ? 1 : 0);
        const int skala = std::max(16 - 4 * qGewicht, Dezimal::GeldSkala);
        if (skala < quotient.skala())
            quotient = quotient.gerundet(skala);
    }
    // The share is rounded to cents: 1000 at 10 gives 1000 * 0.01 * 10 = 100.00.
    return (quotient * satz).gerundet(2);
}

Dezimal Posi_gPreis(const Dezimal &menge, const Dezimal &preis) {
    return (menge * preis).gerundet(2);
}

BelegSummen Beleg_Summen(const Dezimal &summe, const Dezimal &rabattSatz, const Dezimal &abschlag,
                         const Dezimal &mwstSatz) {
    BelegSummen s;
    s.summe = summe;
    s.rabattWert = rabattSatz.istNull() ? Dezimal() : Anteil_Gerundet(summe, rabattSatz);
    // The stored deduction of a final invoice stays deducted, as in the server's recalculation.
    s.netto = summe - s.rabattWert - abschlag;
    s.mwstWert = mwstSatz.istNull() ? Dezimal() : Anteil_Gerundet(s.netto, mwstSatz);
    // Example: Summe 1000, discount 10, Abschlag 200 and MwSt 19 give rabattWert 100.00, netto
    // 700.00, mwstWert 133.00 and brutto 833.00; a rate for which istNull holds gives a default
    // Dezimal share instead.
    s.brutto = s.netto + s.mwstWert;
    return s;
}

void Posi_Preis_Berechnen(QSqlTableModel &posi, int zeile, QSqlTableModel &beleg) {
    if (!offen(posi, zeile) || !offen(beleg, 0))
        return;
    // Summe is adjusted by the difference rather than summed again from all positions: the old
    // gPreis goes out and the new one comes in. Example: Summe 100, old gPreis 30, Menge 2 at 25
    // gives neu 50.00 and Summe 120.00, after which the dependent totals are recomputed.
    const Dezimal ohne =
        lesen(beleg, 0, QStringLiteral("Summe")) - lesen(posi, zeile, QStringLiteral("gPreis"));
    const Dezimal neu = Posi_gPreis(lesen(posi, zeile, QStringLiteral("Menge")),
                                    lesen(posi, zeile, QStringLiteral("Preis")));
    schreiben(posi, zeile, QStringLiteral("gPreis"), neu);
    schreiben(beleg, 0, QStringLiteral("Summe"), ohne + neu);
    Beleg_Summen_Berechnen(beleg);
}

void Beleg_Summen_Berechnen(QSqlTableModel &beleg) {
    if (!offen(beleg, 0))
        return;
    const BelegSummen s = Beleg_Summen(
        lesen(beleg, 0, QStringLiteral("Summe")), lesen(beleg, 0, QStringLiteral("Rabatt_Satz")),
        lesen(beleg, 0, QStringLiteral("Abschlag")), lesen(beleg, 0, QStringLiteral("MwSt_Satz")));
    schreiben(beleg, 0, QStringLiteral("Rabatt_Wert"), s.rabattWert);
    schreiben(beleg, 0, QStringLiteral("Netto"), s.netto);
    schreiben(beleg, 0, QStringLiteral("MwSt_Wert"), s.mwstWert);
    schreiben(beleg, 0, QStringLiteral("Brutto"), s.brutto);
}

QString Beleg_Betrag_Zu_Gross(const QSqlTableModel &posi, int zeile, const QSqlTableModel &beleg,
                              const QString &feld, const Dezimal &wert) {
    // Tells, before a value is stored, whether it would make an amount too large for the money
    // columns. wert replaces the stored value of the field named feld, matched without regard to
    // case, and the first amount that does not fit is returned by name; otherwise the result is
    // empty. Without a document row, nothing is checked.
    if (!offen(beleg, 0))
        return {};
    const auto gelesen = [&](const QSqlTableModel &m, int z, const QString &name) {
        return name.compare(feld, Qt::CaseInsensitive) == 0 ? wert : lesen(m, z, name);
    };
    const QString Summe = QStringLiteral("Summe");
    QList<std::pair<QString, Dezimal>> betraege;
    try {
        Dezimal summe = lesen(beleg, 0, Summe);
        // With a position row, the new gPreis replaces the stored one in the sum, as
        // Posi_Preis_Berechnen would do.
        if (offen(posi, zeile)) {
            const Dezimal gPreis = Posi_gPreis(gelesen(posi, zeile, QStringLiteral("Menge")),
                                               gelesen(posi, zeile, QStringLiteral("Preis")));
            betraege.append({QStringLiteral("Summe der Position"), gPreis});
            summe = summe - lesen(posi, zeile, QStringLiteral("gPreis")) + gPreis;
        }
        const BelegSummen s = Beleg_Summen(summe, gelesen(beleg, 0, QStringLiteral("Rabatt_Satz")),
                                           lesen(beleg, 0, QStringLiteral("Abschlag")),
                                           gelesen(beleg, 0, QStringLiteral("MwSt_Satz")));
        betraege.append({{Summe, s.summe},
                         {QStringLiteral("Rabatt (€)"), s.rabattWert},
                         {QStringLiteral("Netto"), s.netto},
                         {QStringLiteral("MwSt. (€)"), s.mwstWert},
                         {QStringLiteral("Brutto"), s.brutto}});
    } catch (const MerovinFehler &) {
        return QStringLiteral(
            "Brutto"); // beyond any decimal: the last total is the first too large
    }
    // Checked in the order position, Summe, discount, net, VAT, gross, so the earliest overflowing
    // amount is the one named.
    for (const auto &[name, betrag] : std::as_const(betraege))
        if (!betrag.passtIn(Dezimal::GeldPraezision, Dezimal::GeldSkala))
            return name;
    return {};
}

bool f_Beleg_Erstellung(int beleg, tDetailTyp typ) {
    TForm_Beleg_Erstellung_Modal dialog;
    dialog.datenlesen(typ, beleg);
    // Counts as done only when the dialog was accepted with ModalResult mrOk.
    return dialog.exec() == QDialog::Accepted && dialog.ModalResult() == TModalResult::mrOk;
}

// typ is not used; the print runs f_Druck_AGABRE for the document and passes entwurf on.
QString f_Druck(int beleg, tDetailTyp /*typ*/, bool entwurf) {
    TDM_Drucken drucken;
    return drucken.f_Druck_AGABRE(beleg, entwurf);
}
