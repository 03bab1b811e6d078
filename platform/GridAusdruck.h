#pragma once
// Computed columns: an arithmetic expression over field names and decimal
// numbers ("Preis*Menge"), with + - * / and parentheses, evaluated exactly.
// Read once into a program for a stack, then run for every record.

#include "platform/GridZahl.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class GridAusdruck {
public:
    explicit GridAusdruck(const QString &text);

    // The field names it reads, each once; `auswerten` asks for them by their place here.
    const QStringList &felder() const { return m_felder; }

    // Nothing when the expression is malformed, a field is empty, or a divisor is zero.
    std::optional<GridZahl>
    auswerten(const std::function<std::optional<GridZahl>(int feld)> &wert) const;

private:
    enum class Art { Zahl, Feld, Plus, Minus, Mal, Durch, Negativ };
    struct Schritt {
        Art art;
        int feld = -1;
        std::optional<GridZahl> zahl;
    };
    friend class GridAusdruckLeser;

    QStringList m_felder;
    std::vector<Schritt> m_programm; // empty for a malformed expression
};
