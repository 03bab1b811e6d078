#pragma once
// An editable dataset with cached updates: a table model that writes an edited
// row by its key alone and only its changed columns, and treats a write that
// meets no row (deleted or re-keyed elsewhere meanwhile) as the error it is.

#include <QSqlTableModel>

class TDatenmenge : public QSqlTableModel {
    Q_OBJECT
public:
    // `tabelle` in lower case (the driver quotes what it is given); `schluessel`
    // the integer key column that identifies a row.
    TDatenmenge(const QString &tabelle, const QString &schluessel = QStringLiteral("lfdnr"),
                QObject *parent = nullptr);

    const QString &Schluessel() const { return m_schluessel; }
    // Loads the rows whose key equals `wert` (one row for a table keyed by it).
    bool Oeffnen(int wert);
    // Loads the rows of an integer column's value; the condition is built from the integer only.
    bool Oeffnen(const QString &spalte, int wert);

    static QString FehlerKeinSatz();

protected:
    bool updateRowInTable(int row, const QSqlRecord &values) override;

private:
    QString m_schluessel;
};
