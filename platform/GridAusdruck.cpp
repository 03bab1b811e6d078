/*
 * Turns an arithmetic text into a postfix program once, then runs that program on a stack for each
 * record. The reader writes number and field steps as it meets them, and writes each operator
 * after its right operand. It collects field names in first-seen order, and a malformed text
 * leaves both lists empty. Evaluation asks the caller for each field by its index and gives up on
 * any missing value or zero divisor.
 */
#include "platform/GridAusdruck.h"

// Reads the expression by recursive descent and writes each step after its operands.
class GridAusdruckLeser {
public:
    GridAusdruckLeser(const QString &text, GridAusdruck &aus) : m_text(text), m_aus(aus) {}

    // Succeeds only when the whole text is consumed after trailing spaces, so "1+2)" fails on the
    // leftover parenthesis.
    bool ganz() {
        const bool ok = summe();
        leer();
        return ok && m_pos == m_text.size();
    }

private:
    using Art = GridAusdruck::Art;

    void leer() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool zeichen(QChar c) {
        leer();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void schreiben(Art art) { m_aus.m_programm.push_back({art, -1, std::nullopt}); }
    // Operands joined left to right by the two operators of one precedence.
    bool kette(bool (GridAusdruckLeser::*operand)(), QChar eins, Art artEins, QChar zwei,
               Art artZwei) {
        if (!(this->*operand)())
            return false;
        for (;;) {
            // Zahl serves here as the marker for no further operator.
            const Art art = zeichen(eins) ? artEins : zeichen(zwei) ? artZwei : Art::Zahl;
            if (art == Art::Zahl)
                return true;
            if (!(this->*operand)())
                return false;
            // Writing the operator after each new operand keeps a chain left-associative: "8-3-2"
            // becomes 8 3 - 2 -, which gives 3.
            schreiben(art);
        }
    }
    bool summe() { return kette(&GridAusdruckLeser::produkt, u'+', Art::Plus, u'-', Art::Minus); }
    bool produkt() { return kette(&GridAusdruckLeser::faktor, u'*', Art::Mal, u'/', Art::Durch); }
    // Unary minus binds tighter than * and /, so "-2*3" becomes 2 neg 3 *.
    bool faktor() {
        if (zeichen(u'-')) {
            if (!faktor())
                return false;
            schreiben(Art::Negativ);
            return true;
        }
        if (zeichen(u'('))
            return summe() && zeichen(u')');
        leer();
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos].isDigit()) {
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            // The number step is written even when the text does not parse; the false result then
            // makes the constructor discard the whole program.
            const auto zahl = GridZahl::ausText(m_text.mid(start, m_pos - start));
            m_aus.m_programm.push_back({Art::Zahl, -1, zahl});
            return zahl.has_value();
        }
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
            ++m_pos;
        if (m_pos == start)
            return false;
        const QString name = m_text.mid(start, m_pos - start);
        // A repeated name reuses its index, so "a*a" lists one field.
        qsizetype feld = m_aus.m_felder.indexOf(name);
        if (feld < 0) {
            feld = m_aus.m_felder.size();
            m_aus.m_felder << name;
        }
        m_aus.m_programm.push_back({Art::Feld, int(feld), std::nullopt});
        return true;
    }

    const QString &m_text;
    GridAusdruck &m_aus;
    qsizetype m_pos = 0;
};

GridAusdruck::GridAusdruck(const QString &text) {
    // A malformed expression leaves no program.
    if (text.trimmed().isEmpty() || !GridAusdruckLeser(text, *this).ganz()) {
        // Both lists are cleared because a failed read may already have written to them.
        m_programm.clear();
        m_felder.clear();
    }
}

std::optional<GridZahl>
GridAusdruck::auswerten(const std::function<std::optional<GridZahl>(int feld)> &wert) const {
    if (m_programm.empty())
        return std::nullopt;
    std::vector<GridZahl> stapel;
    stapel.reserve(m_programm.size());
    for (const Schritt &s : m_programm) {
        if (s.art == Art::Zahl || s.art == Art::Feld) {
            const std::optional<GridZahl> z = s.art == Art::Zahl ? s.zahl : wert(s.feld);
            if (!z)
                return std::nullopt;
            stapel.push_back(*z);
            continue;
        }
        if (s.art == Art::Negativ) {
            // Negation replaces the top value in place without popping it.
            stapel.back() = GridZahl() - stapel.back();
            continue;
        }
        // The reader ensures that two operands are stacked before any binary step.
        const GridZahl rechts = stapel.back();
        stapel.pop_back();
        GridZahl &links = stapel.back();
        if (s.art == Art::Plus) {
            links = links + rechts;
        } else if (s.art == Art::Minus) {
            links = links - rechts;
        } else if (s.art == Art::Mal) {
            links = links * rechts;
        } else {
            // geteilt yields nothing for a zero divisor, and the whole result is then nothing.
            const auto quotient = links.geteilt(rechts);
            if (!quotient)
                return std::nullopt;
            links = *quotient;
        }
    }
    return stapel.back();
}
