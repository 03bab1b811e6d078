#include "platform/GridZellEditor.h"

#include "platform/GridView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeView>

namespace {

// At most this many entries are kept in a recently-used list.
constexpr int MruHoechstens = 20;

QVariant textWert(const QString &text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

GridZellEditor *GridZellEditor::Zahl(GridView *view, ZahlEdit::Art art, int anzeige, int skala,
                                     int praezision) {
    auto *e = new GridZellEditor(view, Art::Zahl);
    e->m_zahlArt = art;
    e->m_anzeige = anzeige;
    e->m_skala = skala;
    e->m_praezision = praezision;
    return e;
}

GridZellEditor *GridZellEditor::MruText(GridView *view, int laenge) {
    auto *e = new GridZellEditor(view, Art::MruText);
    e->m_laenge = laenge;
    return e;
}

GridZellEditor *GridZellEditor::Memo(GridView *view) {
    return new GridZellEditor(view, Art::Memo);
}

QWidget *GridZellEditor::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &) const {
    switch (m_art) {
    case Art::Zahl:
        return new ZahlEdit(m_zahlArt, m_anzeige, m_skala, m_praezision, parent);
    case Art::MruText: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_liste);
        combo->lineEdit()->setMaxLength(m_laenge);
        return combo;
    }
    case Art::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return memo;
    }
    }
    return nullptr;
}

void GridZellEditor::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QVariant wert = index.data(GridRolle::Wert);
    if (auto *zahl = qobject_cast<ZahlEdit *>(editor))
        zahl->setWert(wert);
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(wert.toString());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setPlainText(wert.toString());
}

void GridZellEditor::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const {
    QVariant neu;
    if (auto *zahl = qobject_cast<ZahlEdit *>(editor)) {
        neu = zahl->wert();
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString text = combo->currentText();
        neu = textWert(text);
        if (!text.isEmpty()) {
            m_liste.removeAll(text);
            m_liste.prepend(text);
            while (m_liste.size() > MruHoechstens)
                m_liste.removeLast();
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        neu = textWert(memo->toPlainText());
    }
    // Unchanged values stay out of the cache, so opening a cell edits nothing.
    const QVariant alt = index.data(GridRolle::Wert);
    if (alt.isNull() == neu.isNull() && alt.toString() == neu.toString())
        return;
    model->setData(index, neu, Qt::EditRole);
}
