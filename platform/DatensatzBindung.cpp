/*
 * Binds widgets to row 0 of a QSqlTableModel: binde connects each widget's change signal to a
 * handler that writes through benutzerAenderung into the model's cache, and zeigen copies the
 * row's values back into the widgets. m_lesend is set while zeigen fills a widget, so the signals
 * this causes are not taken as user edits. m_edit tells browsing from editing: the first real
 * change sets it and emits nachBearbeiten, lesen clears it, and post and abbrechen both end in
 * lesen.
 */
#include "platform/DatensatzBindung.h"

#include "platform/DatumEdit.h"
#include "platform/LookupCombo.h"
#include "platform/ZahlEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

QVariant textWert(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An editable combo box keeps its read-only state in its line edit; other editors are asked
// through the readOnly property, which reads false for a widget without one, such as a QCheckBox.
bool nurLesen(const QWidget *editor) {
    if (const auto *liste = qobject_cast<const QComboBox *>(editor); liste && liste->lineEdit())
        return liste->lineEdit()->isReadOnly();
    return editor->property("readOnly").toBool();
}

} // namespace

DatensatzBindung::DatensatzBindung(QObject *parent) : QObject(parent) {}

void DatensatzBindung::setModel(QSqlTableModel *model) {
    m_model = model;
    lesen();
}

void DatensatzBindung::binde(QWidget *editor, const QString &feld) {
    m_bindungen.append({editor, feld});
    // Every bound editor's signal ends here; for a read-only editor the refresh is queued, so it
    // runs only after the signal that reported the change has returned.
    const auto melden = [this, editor, feld](const QVariant &wert) {
        if (m_lesend)
            return;
        // A read-only field's text may still be set (through the accessibility
        // interface, or by code): its column keeps the row's value, shown again.
        if (nurLesen(editor))
            QMetaObject::invokeMethod(
                this, [this, feld] { feldZeigen(feld); }, Qt::QueuedConnection);
        else
            benutzerAenderung(feld, wert);
    };
    if (auto *zahlEdit = qobject_cast<ZahlEdit *>(editor)) {
        connect(zahlEdit, &ZahlEdit::wertGeaendert, this, melden);
    } else if (auto *datum = qobject_cast<DatumEdit *>(editor)) {
        connect(datum, &DatumEdit::wertGeaendert, this, melden);
    } else if (auto *zeile = qobject_cast<QLineEdit *>(editor)) {
        // textChanged, not textEdited: a text set through the accessibility
        // interface is the user's too; what zeigen() shows is filtered out there.
        connect(zeile, &QLineEdit::textChanged, this,
                [melden](const QString &text) { melden(textWert(text)); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        connect(memo, &QPlainTextEdit::textChanged, this,
                [melden, memo] { melden(textWert(memo->toPlainText())); });
    } else if (auto *haken = qobject_cast<QCheckBox *>(editor)) {
        // clicked, not toggled: a user's click reports and zeigen's setChecked does not; the
        // column gets 1 or 0.
        connect(haken, &QCheckBox::clicked, this, [melden](bool an) { melden(an ? 1 : 0); });
    } else if (auto *zahl = qobject_cast<QSpinBox *>(editor)) {
        connect(zahl, &QSpinBox::valueChanged, this, [melden](int wert) { melden(wert); });
    } else if (auto *auswahl = qobject_cast<LookupCombo *>(editor)) {
        connect(auswahl, &LookupCombo::wertGeaendert, this, melden);
    } else if (auto *liste = qobject_cast<QComboBox *>(editor); liste && liste->isEditable()) {
        // Typing, setting through the accessibility interface and picking are
        // the user's; whoever fills or reorders the drop-down list keeps the
        // line edit's signals blocked meanwhile.
        connect(liste->lineEdit(), &QLineEdit::textChanged, this,
                [melden](const QString &text) { melden(textWert(text)); });
        // Picking an item equal to the current text does not change the line edit's text, so
        // textActivated reports that pick as well.
        connect(liste, &QComboBox::textActivated, this,
                [melden](const QString &text) { melden(textWert(text)); });
    }
    // The new editor shows the row's current value at once; without a model, or with no row, it
    // shows empty.
    zeigen(m_bindungen.last());
}

QVariant DatensatzBindung::wert(const QString &feld) const {
    if (!m_model || m_model->rowCount() == 0)
        return {};
    const int spalte = m_model->record().indexOf(feld);
    // QSqlRecord::indexOf ignores case; an unknown field gives a null value.
    return spalte < 0 ? QVariant() : m_model->data(m_model->index(0, spalte), Qt::EditRole);
}

void DatensatzBindung::setWert(const QString &feld, const QVariant &wert) {
    benutzerAenderung(feld, wert);
    // A change made by code has no editor signal behind it, so every editor of the field is shown
    // again, read-only ones included.
    feldZeigen(feld);
}

void DatensatzBindung::feldZeigen(const QString &feld) {
    for (const Bindung &b : std::as_const(m_bindungen))
        if (b.feld.compare(feld, Qt::CaseInsensitive) == 0)
            zeigen(b);
}

void DatensatzBindung::benutzerAenderung(const QString &feld, const QVariant &wert) {
    if (m_lesend || !m_model || m_model->rowCount() == 0)
        return;
    const int spalte = m_model->record().indexOf(feld);
    if (spalte < 0)
        return;
    // nachBearbeiten goes out once per editing period: a second change finds m_edit already set.
    const bool ersteAenderung = !m_edit;
    m_edit = true;
    m_model->setData(m_model->index(0, spalte), wert, Qt::EditRole);
    if (ersteAenderung)
        emit nachBearbeiten();
}

void DatensatzBindung::zeigen(const Bindung &b) {
    if (!b.editor)
        return;
    m_lesend = true;
    const QVariant w = wert(b.feld);
    if (auto *zahlEdit = qobject_cast<ZahlEdit *>(b.editor))
        zahlEdit->setWert(w);
    else if (auto *datum = qobject_cast<DatumEdit *>(b.editor))
        datum->setWert(w);
    else if (auto *zeile = qobject_cast<QLineEdit *>(b.editor))
        zeile->setText(w.isNull() ? QString() : w.toString()); // a NULL number is no 0
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.editor))
        memo->setPlainText(w.toString());
    else if (auto *haken = qobject_cast<QCheckBox *>(b.editor))
        haken->setChecked(w.toInt() == 1);
    else if (auto *zahl = qobject_cast<QSpinBox *>(b.editor))
        zahl->setValue(w.toInt());
    else if (auto *auswahl = qobject_cast<LookupCombo *>(b.editor))
        auswahl->setWert(w);
    else if (auto *liste = qobject_cast<QComboBox *>(b.editor))
        liste->setCurrentText(w.toString());
    m_lesend = false;
}

void DatensatzBindung::lesen() {
    m_edit = false;
    for (const Bindung &b : std::as_const(m_bindungen))
        zeigen(b);
}

void DatensatzBindung::post() {
    if (!m_edit)
        return;
    // Handlers of vorDemSpeichern may still set fields; they reach the cache before lesen shows
    // the row again.
    emit vorDemSpeichern();
    lesen(); // shows the stamps just written
}

void DatensatzBindung::abbrechen() {
    if (m_model)
        m_model->revertAll();
    lesen();
}
