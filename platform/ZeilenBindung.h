#pragma once
// A memo bound to one field of the record a grid view has focused: it shows
// that record's value and writes the user's changes into the model's cache,
// like a data-aware editor under a grid. A cleared memo stores NULL. It is
// read-only without a record or while the view cannot be edited.

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QPlainTextEdit;
class GridView;

class ZeilenBindung : public QObject {
    Q_OBJECT
public:
    ZeilenBindung(GridView *view, QPlainTextEdit *memo, const QString &feld,
                  QObject *parent = nullptr);

    // Shows the focused record's value again (after the model was re-read).
    void lesen();

signals:
    void nachBearbeiten();

private:
    int spalte() const;
    void geaendert();

    QPointer<GridView> m_view;
    QPointer<QPlainTextEdit> m_memo;
    QString m_feld;
    bool m_lesend = false;
};
