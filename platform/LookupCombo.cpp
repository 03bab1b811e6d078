#include "platform/LookupCombo.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

LookupCombo::LookupCombo(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(30);
    lineEdit()->setAlignment(Qt::AlignCenter);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { setWert(i >= 0 ? m_liste.eintraege()[i].schluessel : QVariant()); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &LookupCombo::textUebernehmen);
}

void LookupCombo::setListe(const LookupListe &liste) {
    m_liste = liste;
    QSignalBlocker blocker(this);
    clear();
    for (const LookupEintrag &e : liste.eintraege())
        addItem(e.text);
    anzeigen();
}

void LookupCombo::setWert(const QVariant &wert) {
    const QVariant neu = m_liste.indexVon(wert) < 0 ? QVariant() : wert;
    const bool geaendert = neu.isNull() != m_wert.isNull() || neu.toString() != m_wert.toString();
    m_wert = neu;
    anzeigen();
    if (geaendert)
        emit wertGeaendert(m_wert);
}

void LookupCombo::anzeigen() {
    QSignalBlocker blocker(this);
    const int i = m_liste.indexVon(m_wert);
    setCurrentIndex(i);
    if (i < 0)
        setEditText(QString());
}

void LookupCombo::textUebernehmen() {
    const QString text = currentText();
    if (text.isEmpty()) {
        anzeigen(); // clearing needs Delete
        return;
    }
    const int i = m_liste.indexVonText(text);
    if (i < 0)
        anzeigen(); // only list values are taken
    else
        setWert(m_liste.eintraege()[i].schluessel);
}

void LookupCombo::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete) {
        setWert(QVariant());
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupCombo::focusOutEvent(QFocusEvent *event) {
    textUebernehmen();
    QComboBox::focusOutEvent(event);
}

LookupDelegate::LookupDelegate(const LookupListe &liste, QObject *parent)
    : QStyledItemDelegate(parent), m_liste(liste) {}

QString LookupDelegate::displayText(const QVariant &value, const QLocale &) const {
    return m_liste.text(value);
}

QWidget *LookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &) const {
    auto *combo = new LookupCombo(parent);
    combo->setListe(m_liste);
    return combo;
}

void LookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    static_cast<LookupCombo *>(editor)->setWert(index.data(Qt::EditRole));
}

void LookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const {
    model->setData(index, static_cast<LookupCombo *>(editor)->wert(), Qt::EditRole);
}
