#include "platform/ZahlEdit.h"

#include "core/Format.h"
#include "core/Utils.h"

#include <QApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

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
    // Keys that belong to no number are not taken; what a number may hold is checked
    // on the whole text, so that a refusal can say why.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[\\d.]*(,\\d*)?$")), this));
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
            m_skala == 0
                ? QStringLiteral("„%1“ nimmt nur ganze Zahlen auf.").arg(name)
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
    if (!lesung.fehler.isEmpty()) {
        m_zeigend = true;
        setText(m_angenommen);
        m_zeigend = false;
        // Said once the keystroke is done: the box takes the focus, and a grid
        // closes its cell editor then.
        QTimer::singleShot(0, qApp, [fehler = lesung.fehler] { Meldung_Warnung(fehler); });
        return;
    }
    m_angenommen = text;
    m_zahl = lesung.zahl;
    emit wertGeaendert(wert());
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
    m_angenommen = hasFocus() && !isReadOnly() ? eingabeText() : anzeige(m_zahl);
    setText(m_angenommen);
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

void ZahlEdit::changeEvent(QEvent *event) {
    QLineEdit::changeEvent(event);
    if (event->type() != QEvent::ReadOnlyChange)
        return;
    // A shown amount is no stop on the way through the form, but can still be clicked and copied.
    setFocusPolicy(isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
    zeigen();
}
