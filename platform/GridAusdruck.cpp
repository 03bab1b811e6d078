#include "platform/GridAusdruck.h"

namespace {

class Leser {
public:
    Leser(const QString &text, const GridFeldWert &feld) : m_text(text), m_feld(feld) {}

    std::optional<GridZahl> ganz() {
        auto wert = summe();
        leer();
        if (m_pos != m_text.size())
            return std::nullopt;
        return wert;
    }

private:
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
    std::optional<GridZahl> summe() {
        auto links = produkt();
        while (links) {
            if (zeichen(u'+')) {
                const auto r = produkt();
                links = r ? std::optional(*links + *r) : std::nullopt;
            } else if (zeichen(u'-')) {
                const auto r = produkt();
                links = r ? std::optional(*links - *r) : std::nullopt;
            } else {
                break;
            }
        }
        return links;
    }
    std::optional<GridZahl> produkt() {
        auto links = faktor();
        while (links) {
            if (zeichen(u'*')) {
                const auto r = faktor();
                links = r ? std::optional(*links * *r) : std::nullopt;
            } else if (zeichen(u'/')) {
                const auto r = faktor();
                links = r ? links->geteilt(*r) : std::nullopt;
            } else {
                break;
            }
        }
        return links;
    }
    std::optional<GridZahl> faktor() {
        if (zeichen(u'-')) {
            const auto r = faktor();
            return r ? std::optional(GridZahl() - *r) : std::nullopt;
        }
        if (zeichen(u'(')) {
            const auto r = summe();
            return zeichen(u')') ? r : std::nullopt;
        }
        leer();
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos].isDigit()) {
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            return GridZahl::ausText(m_text.mid(start, m_pos - start));
        }
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        return m_feld(m_text.mid(start, m_pos - start));
    }

    const QString &m_text;
    const GridFeldWert &m_feld;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<GridZahl> gridAusdruckAuswerten(const QString &ausdruck, const GridFeldWert &feld) {
    if (ausdruck.trimmed().isEmpty())
        return std::nullopt;
    return Leser(ausdruck, feld).ganz();
}
