#pragma once
// An exact number edit for a numeric column: German input limited to the
// column's scale and range, empty allowed (NULL), and shown in the column's
// display form (",0.00 €", ",0.0 %", ",0.00") while it has no focus or is
// read-only. A read-only edit takes no Tab stop.
//
// A "." groups thousands where it stands before three digits ("1.250"); any
// other single "." is the decimal comma ("12.5"). A text still being typed is
// neither replaced nor warned about. A text the column cannot hold (too large,
// too many places, no number, refused by the owner's check) is not taken: the
// value stays what it was when the field was entered, and the edit says why,
// naming its field, when the person leaves the field or saves; the text stays
// to be corrected.

#include "core/Dezimal.h"
#include "platform/EingabeUrteil.h"

#include <QLineEdit>
#include <QVariant>
#include <functional>
#include <optional>

class ZahlEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Art { Zahl, Waehrung, Prozent };
    // An owner's check of a value the column holds: the German reason it is
    // refused, or empty when it is taken.
    using Pruefung = std::function<QString(const Dezimal &)>;

    // `anzeigeDezimalen` places are shown; up to `skala` places are accepted and
    // at most praezision − skala digits before the comma.
    ZahlEdit(Art art, int anzeigeDezimalen, int skala, int praezision = Dezimal::GeldPraezision,
             QWidget *parent = nullptr);

    // A null QVariant for an empty field, else the machine text ("-12.5").
    QVariant wert() const;
    void setWert(const QVariant &wert);
    std::optional<Dezimal> zahl() const { return m_zahl; }
    // The display form of a value, as the field shows it without focus.
    QString anzeige(const std::optional<Dezimal> &zahl) const;

    // The field's name in messages; the accessible name (its caption) when not set.
    void setFeldName(const QString &name) { m_feldName = name; }
    QString feldName() const;
    void setPruefung(Pruefung pruefung) { m_pruefung = std::move(pruefung); }
    // The German reason the typed text is refused, empty when it is taken.
    QString fehler() const { return m_urteil.fehler(); }
    // Before a save: says a refusal and focuses the field; false then.
    bool pruefen() { return m_urteil.pruefen(); }
    // Off for a grid's cell editor, whose grid says the refusal when the cell closes.
    void setMeldungBeimVerlassen(bool an) { m_meldungBeimVerlassen = an; }

    // The value a text stands for, nothing for an empty one; the German reason
    // when the text is no number this column holds.
    struct Lesung {
        std::optional<Dezimal> zahl;
        QString fehler;
    };
    Lesung lesen(const QString &text) const;

signals:
    // Only for changes made by the user (typed, pasted or set through the
    // accessibility interface), at every keystroke that leaves a number the
    // column holds, and when a refused text puts the earlier value back.
    void wertGeaendert(const QVariant &wert);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString eingabeText() const;
    void zeigen();
    void textGeaendert(const QString &text);

    Art m_art;
    int m_anzeigeDezimalen;
    int m_skala;
    int m_praezision;
    std::optional<Dezimal> m_zahl;
    std::optional<Dezimal> m_vorher; // the value when the field was entered
    QString m_feldName;
    Pruefung m_pruefung;
    EingabeUrteil m_urteil{this};
    bool m_meldungBeimVerlassen = true;
    bool m_zeigend = false; // the edit itself shows its value
};
