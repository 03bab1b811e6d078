/*
 * Keeps a QPlainTextEdit in step with one field of the record focused in a GridView. lesen copies
 * the source model's value into the memo when the binding is built and on each record change.
 * geaendert writes the user's edits back through setData and emits nachBearbeiten. While lesen
 * sets the text, m_lesend is true, so that change is not written back.
 */
#include "platform/ZeilenBindung.h"

#include "platform/GridView.h"

#include <QPlainTextEdit>

ZeilenBindung::ZeilenBindung(GridView *view, QPlainTextEdit *memo, const QString &feld,
                             QObject *parent)
    : QObject(parent), m_view(view), m_memo(memo), m_feld(feld) {
    connect(view, &GridView::currentRecordChanged, this, &ZeilenBindung::lesen);
    connect(memo, &QPlainTextEdit::textChanged, this, &ZeilenBindung::geaendert);
    lesen();
}

int ZeilenBindung::spalte() const {
    return m_view ? m_view->proxy()->sourceFieldColumn(m_feld) : -1;
}

void ZeilenBindung::lesen() {
    if (!m_memo || !m_view)
        return;
    QAbstractItemModel *m = m_view->sourceModel();
    const int zeile = m_view->currentRecord();
    const bool da = m && zeile >= 0 && zeile < m->rowCount() && spalte() >= 0;
    // setPlainText emits textChanged at once; without the flag, geaendert would write the value
    // just read back into the model.
    m_lesend = true;
    m_memo->setPlainText(da ? m->data(m->index(zeile, spalte()), Qt::EditRole).toString()
                            : QString());
    m_memo->setReadOnly(!da || !m_view->isEditable());
    m_lesend = false;
}

void ZeilenBindung::geaendert() {
    if (m_lesend || !m_view || !m_view->sourceModel() || spalte() < 0)
        return;
    // Read-only, its text may still be set (through the accessibility interface):
    // the record keeps its value, and the memo shows it again.
    if (m_memo->isReadOnly()) {
        // Queued, so the stored value is shown again only after this textChanged emission has
        // finished.
        QMetaObject::invokeMethod(this, &ZeilenBindung::lesen, Qt::QueuedConnection);
        return;
    }
    QAbstractItemModel *m = m_view->sourceModel();
    const int zeile = m_view->currentRecord();
    if (zeile < 0 || zeile >= m->rowCount())
        return;
    const QString text = m_memo->toPlainText();
    m->setData(m->index(zeile, spalte()),
               text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text),
               Qt::EditRole);
    emit nachBearbeiten();
}
