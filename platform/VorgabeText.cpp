/*
 * Marks a line or text edit's current text as a prefilled value. Vorgabe_Merken stores that text
 * as a dynamic property on the field and installs a filter on the field once. On each focus-in the
 * filter compares the field's text with the stored one and, while they are equal, selects it all
 * so that typing replaces it.
 */
#include "platform/VorgabeText.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVariant>

namespace {

const char *const VorgabeEigenschaft = "merovinVorgabe";
// Marks a field that already has its filter, so repeated calls do not stack filters.
const char *const FilterEigenschaft = "merovinVorgabeFilter";

QString feldText(const QWidget *feld) {
    if (const auto *zeile = qobject_cast<const QLineEdit *>(feld))
        return zeile->text();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(feld))
        return memo->toPlainText();
    // Other widgets give an empty text.
    return {};
}

void allesWaehlen(QWidget *feld) {
    if (auto *zeile = qobject_cast<QLineEdit *>(feld))
        zeile->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(feld))
        memo->selectAll();
}

class VorgabeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *feld = qobject_cast<QWidget *>(watched);
        const QVariant vorgabe = feld ? feld->property(VorgabeEigenschaft) : QVariant();
        if (event->type() == QEvent::FocusIn && vorgabe.isValid() &&
            feldText(feld) == vorgabe.toString()) {
            // After the event: a click that brought the focus places the cursor first.
            QTimer::singleShot(0, feld, [feld] { allesWaehlen(feld); });
        }
        // Always false, so the focus event still reaches the field itself.
        return false;
    }
};

} // namespace

void Vorgabe_Merken(QWidget *feld, bool vorgabe) {
    if (!qobject_cast<QLineEdit *>(feld) && !qobject_cast<QPlainTextEdit *>(feld))
        return;
    const QString text = feldText(feld);
    // An empty text or `vorgabe` false clears the property; the filter stays, but from then on it
    // selects nothing.
    feld->setProperty(VorgabeEigenschaft, vorgabe && !text.isEmpty() ? QVariant(text) : QVariant());
    if (feld->property(FilterEigenschaft).toBool())
        return;
    // The filter is the field's child and is deleted with it.
    feld->installEventFilter(new VorgabeFilter(feld));
    feld->setProperty(FilterEigenschaft, true);
}
