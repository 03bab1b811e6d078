#pragma once
// Computed columns: an arithmetic expression over field names and decimal
// numbers ("Preis*Menge"), with + - * / and parentheses, evaluated exactly.

#include "platform/GridZahl.h"

#include <QString>
#include <functional>
#include <optional>

using GridFeldWert = std::function<std::optional<GridZahl>(const QString &feld)>;

// Nothing when the expression is malformed, a field is empty, or a divisor is zero.
std::optional<GridZahl> gridAusdruckAuswerten(const QString &ausdruck, const GridFeldWert &feld);
