#pragma once
// An exact number edit for a numeric column: German input limited to the
// column's scale and range, empty allowed (NULL), and shown in the column's
// display form (",0.00 €", ",0.0 %", ",0.00") while it has no focus.

#include "core/Dezimal.h"

#include <QLineEdit>
#include <QVariant>
#include <optional>

class ZahlEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Art { Zahl, Waehrung, Prozent };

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

signals:
    // Only for changes made by the user (typed, pasted or set through the
    // accessibility interface), at every keystroke.
    void wertGeaendert(const QVariant &wert);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString eingabeText() const;
    void zeigen();

    Art m_art;
    int m_anzeigeDezimalen;
    int m_skala;
    std::optional<Dezimal> m_zahl;
    bool m_zeigend = false; // the edit itself shows its value
};
