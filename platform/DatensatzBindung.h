#pragma once
// Data-aware editors for the one row of an editor's table model: the bound
// widgets show the row, the user's changes go into the model's cache at once
// (the model runs with OnManualSubmit), and a cleared field stores NULL, not
// an empty text. Like a dataset it is either browsing or editing; the first
// change after a load or a post enters editing. A read-only editor never
// writes its field, whatever sets its text.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QSqlTableModel;
class QWidget;

class DatensatzBindung : public QObject {
    Q_OBJECT
public:
    explicit DatensatzBindung(QObject *parent = nullptr);

    // The model's row 0 is bound; its fields are looked up without regard to case.
    void setModel(QSqlTableModel *model);
    QSqlTableModel *model() const { return m_model; }

    // QLineEdit, ZahlEdit, QPlainTextEdit, QCheckBox (1/0), QSpinBox, LookupCombo, DatumEdit
    // or an editable QComboBox (its text).
    void binde(QWidget *editor, const QString &feld);

    // Shows the row's values and returns to browsing.
    void lesen();
    bool istImEdit() const { return m_edit; }
    QVariant wert(const QString &feld) const;
    // A change made by code: edits the row like the user would, also a field
    // whose editor is read-only.
    void setWert(const QString &feld, const QVariant &wert);

    // When editing: vorDemSpeichern, then browsing. Writing to the database stays
    // with the caller (F_DataSet_Post_Cancel).
    void post();
    // Drops the cached changes and shows the row as stored.
    void abbrechen();

signals:
    void nachBearbeiten();
    void vorDemSpeichern();

private:
    struct Bindung {
        QPointer<QWidget> editor;
        QString feld;
    };
    void benutzerAenderung(const QString &feld, const QVariant &wert);
    void zeigen(const Bindung &b);
    void feldZeigen(const QString &feld);

    QSqlTableModel *m_model = nullptr;
    QList<Bindung> m_bindungen;
    bool m_edit = false;
    bool m_lesend = false;
};
