#pragma once
// Combo editor over a lookup list: typing completes, a text outside the list
// is refused (the last value comes back), Delete clears to NULL. The list of
// completions closes once the text is an entry or the field is left, and a
// click beside it reaches what it was aimed at.

#include "platform/LookupListe.h"

#include <QComboBox>
#include <QStyledItemDelegate>

class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);

    void setListe(const LookupListe &liste);
    QVariant wert() const { return m_wert; }
    void setWert(const QVariant &wert);

signals:
    void wertGeaendert(const QVariant &wert);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void textUebernehmen();
    void vorschlaegeSchliessen();
    // A press beside the open completion list: the list closes and the press
    // goes on to the widget under the pointer.
    bool klickDaneben(const QMouseEvent *maus);
    void anzeigen();

    LookupListe m_liste;
    QVariant m_wert;
};

// Grid delegate that shows a key column through its lookup list and edits it
// with a LookupCombo.
class LookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LookupDelegate(const LookupListe &liste, QObject *parent = nullptr);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    LookupListe m_liste;
};
