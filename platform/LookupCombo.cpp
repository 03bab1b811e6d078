#include "platform/LookupCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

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
    // The completer shows its list after the text has changed: a whole entry
    // closes it once that is done.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_liste.indexVonText(currentText()) >= 0)
                vorschlaegeSchliessen();
        });
    });
    // The completer keeps its list open when the focus leaves by other ways
    // than Tab, and swallows the focus-out: both are put right once the focus
    // has settled (closing the list in the middle of the change takes the
    // focus back here).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *alt, QWidget *) {
        if (alt != this)
            return;
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                return;
            vorschlaegeSchliessen();
            textUebernehmen();
        });
    });
    // Installed after the completer's own filter, so it runs first: the
    // completer swallows a press beside its list.
    QAbstractItemView *vorschlaege = completer()->popup();
    vorschlaege->setAttribute(Qt::WA_NoMouseReplay); // the press is passed on here, once
    vorschlaege->installEventFilter(this);
}

void LookupCombo::vorschlaegeSchliessen() {
    if (completer()->popup()->isVisible())
        completer()->popup()->hide();
}

bool LookupCombo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == completer()->popup() && event->type() == QEvent::MouseButtonPress)
        return klickDaneben(static_cast<QMouseEvent *>(event));
    return QComboBox::eventFilter(watched, event);
}

bool LookupCombo::klickDaneben(const QMouseEvent *maus) {
    QAbstractItemView *vorschlaege = completer()->popup();
    const QPointF global = maus->globalPosition();
    if (vorschlaege->rect().contains(vorschlaege->mapFromGlobal(global).toPoint()))
        return false;
    vorschlaege->hide();
    // The press goes to this field's window, where it lands: asking the screen
    // which window is there may still find the list, whose hiding the display
    // server has not done yet.
    QWindow *fenster = window()->windowHandle();
    if (fenster && fenster->geometry().contains(global.toPoint())) {
        // Posted as Qt passes on a press that closed a popup.
        const QPointF lokal = fenster->mapFromGlobal(global);
        QCoreApplication::postEvent(
            fenster, new QMouseEvent(QEvent::MouseButtonPress, lokal, lokal, global, maus->button(),
                                     maus->buttons(), maus->modifiers(), maus->pointingDevice()));
    }
    return true;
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
