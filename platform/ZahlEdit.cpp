#include "platform/ZahlEdit.h"

#include "core/Format.h"

#include <QEvent>
#include <QFocusEvent>
#include <QRegularExpression>

namespace {

// The largest magnitude of numeric(praezision, skala), in its German form.
QString groesster(int praezision, int skala) {
    QString text(praezision - skala, u'9');
    if (skala > 0)
        text += u'.' + QString(skala, u'9');
    return Dezimal::ausText(text)->deutsch(skala);
}

} // namespace

ZahlEdit::ZahlEdit(Art art, int anzeigeDezimalen, int skala, int praezision, QWidget *parent)
    : QLineEdit(parent), m_art(art), m_anzeigeDezimalen(anzeigeDezimalen), m_skala(skala),
      m_praezision(praezision) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // No validator: a key it dropped would change the number without a word ("1e20" as
    // 120); the whole text is judged instead, so that a refusal can say why.
    // Not textEdited: a text set through the accessibility interface (a screen
    // reader, dictation) is the user's input too, and only textChanged reports it.
    connect(this, &QLineEdit::textChanged, this, &ZahlEdit::textGeaendert);
    zeigen();
}

QString ZahlEdit::feldName() const {
    return m_feldName.isEmpty() ? accessibleName() : m_feldName;
}

ZahlEdit::Lesung ZahlEdit::lesen(const QString &text) const {
    static const QRegularExpression gruppiert(
        QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    static const QRegularExpression punktAlsKomma(QStringLiteral("^[+-]?\\d*\\.\\d*$"));
    static const QRegularExpression leer(QStringLiteral("^[+-]?,?$"));
    QString deutsch = text.trimmed();
    if (deutsch.contains(u'.') && !gruppiert.match(deutsch).hasMatch() &&
        punktAlsKomma.match(deutsch).hasMatch())
        deutsch.replace(u'.', u',');
    if (leer.match(deutsch).hasMatch())
        return {};
    const QString name = feldName();
    const auto zahl = Dezimal::ausDeutsch(deutsch);
    if (!zahl)
        return {std::nullopt, QStringLiteral("„%1“: „%2“ ist keine Zahl.").arg(name, text)};
    if (zahl->gerundet(m_skala) != *zahl)
        return {
            std::nullopt,
            m_skala == 0 ? QStringLiteral("„%1“ nimmt nur ganze Zahlen auf.").arg(name)
            : m_skala == 1
                ? QStringLiteral("„%1“ hat höchstens 1 Nachkommastelle.").arg(name)
                : QStringLiteral("„%1“ hat höchstens %2 Nachkommastellen.").arg(name).arg(m_skala)};
    if (!zahl->passtIn(m_praezision, m_skala))
        return {std::nullopt, QStringLiteral("„%1“ ist zu groß: höchstens %2.")
                                  .arg(name, groesster(m_praezision, m_skala))};
    if (m_pruefung)
        if (QString fehler = m_pruefung(*zahl); !fehler.isEmpty())
            return {std::nullopt, fehler};
    return {zahl, {}};
}

void ZahlEdit::textGeaendert(const QString &text) {
    if (m_zeigend)
        return;
    const Lesung lesung = lesen(text);
    m_urteil.setFehler(lesung.fehler);
    if (lesung.fehler.isEmpty()) {
        m_zahl = lesung.zahl;
    } else {
        // Nothing half-typed or refused reaches the row meanwhile.
        if (m_zahl == m_vorher)
            return;
        m_zahl = m_vorher;
    }
    emit wertGeaendert(wert());
}

QVariant ZahlEdit::wert() const {
    return m_zahl ? QVariant(m_zahl->text()) : QVariant();
}

void ZahlEdit::setWert(const QVariant &wert) {
    m_zahl = Dezimal::aus(wert);
    if (m_zahl)
        *m_zahl = m_zahl->gerundet(m_skala);
    m_vorher = m_zahl;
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
    m_urteil.setFehler({});
    m_zeigend = true;
    setText(hasFocus() && !isReadOnly() ? eingabeText() : anzeige(m_zahl));
    m_zeigend = false;
}

void ZahlEdit::focusInEvent(QFocusEvent *event) {
    m_vorher = m_zahl;
    // A text selected as a whole before (an item view's opened cell) stays so in the
    // typing form, so that what is typed replaces it.
    const bool ganz = hasSelectedText() && selectedText() == text();
    if (fehler().isEmpty())
        zeigen();
    if (ganz)
        selectAll();
    QLineEdit::focusInEvent(event);
}

void ZahlEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (m_urteil.verlassen(event, m_meldungBeimVerlassen))
        zeigen();
}

void ZahlEdit::changeEvent(QEvent *event) {
    QLineEdit::changeEvent(event);
    if (event->type() != QEvent::ReadOnlyChange)
        return;
    // A shown amount is no stop on the way through the form, but can still be clicked and copied.
    setFocusPolicy(isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
    zeigen();
}
