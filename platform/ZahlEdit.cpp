#include "platform/ZahlEdit.h"

#include "core/Format.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

ZahlEdit::ZahlEdit(Art art, int anzeigeDezimalen, int skala, int praezision, QWidget *parent)
    : QLineEdit(parent), m_art(art), m_anzeigeDezimalen(anzeigeDezimalen), m_skala(skala) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString muster =
        skala > 0 ? QStringLiteral("^-?\\d{0,%1}(,\\d{0,%2})?$").arg(praezision - skala).arg(skala)
                  : QStringLiteral("^-?\\d{0,%1}$").arg(praezision);
    setValidator(new QRegularExpressionValidator(QRegularExpression(muster), this));
    // Not textEdited: a text set through the accessibility interface (a screen
    // reader, dictation) is the user's input too, and only textChanged reports it.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_zeigend)
            return;
        m_zahl = text == QStringLiteral("-") ? std::nullopt : Dezimal::ausDeutsch(text);
        emit wertGeaendert(wert());
    });
    zeigen();
}

QVariant ZahlEdit::wert() const {
    return m_zahl ? QVariant(m_zahl->text()) : QVariant();
}

void ZahlEdit::setWert(const QVariant &wert) {
    m_zahl = Dezimal::aus(wert);
    if (m_zahl)
        *m_zahl = m_zahl->gerundet(m_skala);
    zeigen();
}

QString ZahlEdit::anzeige(const std::optional<Dezimal> &zahl) const {
    if (!zahl)
        return {};
    const QString text = zahl->deutsch(m_anzeigeDezimalen);
    switch (m_art) {
    case Art::Waehrung:
        return text + u' ' + Format::Waehrungssymbol();
    case Art::Prozent:
        return text + QStringLiteral(" %");
    case Art::Zahl:
        break;
    }
    return text;
}

// The value as one types it: no grouping, at least the shown places, every place it carries.
QString ZahlEdit::eingabeText() const {
    if (!m_zahl)
        return {};
    int stellen = m_anzeigeDezimalen;
    while (stellen < m_skala && m_zahl->gerundet(stellen) != *m_zahl)
        ++stellen;
    return m_zahl->deutsch(stellen).remove(u'.');
}

void ZahlEdit::zeigen() {
    m_zeigend = true;
    setText(hasFocus() ? eingabeText() : anzeige(m_zahl));
    m_zeigend = false;
}

void ZahlEdit::focusInEvent(QFocusEvent *event) {
    zeigen();
    QLineEdit::focusInEvent(event);
}

void ZahlEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    zeigen();
}
