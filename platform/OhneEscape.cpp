/*
 * An event filter, parented to the dialog and so deleted with it, eats every key press that
 * matches QKeySequence::Cancel.
 */
#include "platform/OhneEscape.h"

#include <QDialog>
#include <QKeyEvent>

namespace {

class EscapeSperre : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        return event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel);
    }
};

} // namespace

void Escape_Sperren(QDialog *dialog) {
    dialog->installEventFilter(new EscapeSperre(dialog));
}
