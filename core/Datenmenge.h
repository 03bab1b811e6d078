#pragma once
// An editable dataset with cached updates: a table model that writes an edited
// row by its key and only its changed columns, each only where it still holds
// the value that was read, and treats a write that meets no row (deleted,
// re-keyed or changed elsewhere meanwhile) as the error it is.

#include "core/Fehler.h"

#include <QSqlTableModel>
#include <optional>
#include <utility>

// A save refused because another workstation changed a column of the row since
// it was read; the dataset keeps the edits until the caller shows the stored row.
class SatzGeaendert : public MerovinFehler {
public:
    SatzGeaendert();
};

// The record to be shown was deleted elsewhere since its list was read.
class SatzFehlt : public MerovinFehler {
public:
    explicit SatzFehlt(const QString &meldung);
};

class TDatenmenge : public QSqlTableModel {
    Q_OBJECT
public:
    // `tabelle` in lower case (the driver quotes what it is given); `schluessel`
    // the integer key column that identifies a row.
    TDatenmenge(const QString &tabelle, const QString &schluessel = QStringLiteral("lfdnr"),
                QObject *parent = nullptr);

    const QString &Schluessel() const { return m_schluessel; }
    // Reads the rows on a connection made ready, the wait bounded; a read that
    // lost the connection goes once more (SQL_Nochmal_Lesen). Without a server
    // the rows shown stay.
    bool select() override;
    void setSort(int spalte, Qt::SortOrder folge) override;
    // Loads the rows whose key equals `wert` (one row for a table keyed by it).
    bool Oeffnen(int wert);
    // Loads the rows of an integer column's value; the condition is built from the integer only.
    bool Oeffnen(const QString &spalte, int wert);

    // A pending edit by row key, to be put back after a rolled-back transaction.
    struct Aenderung {
        QVariant schluessel;
        int spalte;
        QVariant wert;
    };
    // The edits kept from a rolled-back write, then those in the cache.
    QList<Aenderung> offeneAenderungen() const;
    // Reads the rows again and puts the edits back on the rows of their keys.
    // When the rows cannot be read, the rows shown stay and the edits are kept
    // for the next write, which puts them back first; false then.
    bool wiederherstellen(const QList<Aenderung> &liste);
    // Drops the edits in the cache and those kept from a rolled-back write.
    void verwerfen();
    // Edits in the cache, or kept from a rolled-back write: not yet stored.
    bool ungespeichert() const { return isDirty() || !m_ausstehend.isEmpty(); }
    // Edits kept from a rolled-back write wait for rows read anew.
    bool wartetAufNeueZeilen() const { return !m_ausstehend.isEmpty(); }

    static QString FehlerKeinSatz();
    static QString FehlerGeaendert();
    // The last row write was refused because the row changed elsewhere.
    bool Geaendert() const { return m_geaendert; }
    // The last failure worded for a box.
    QString Fehlermeldung() const;

protected:
    bool updateRowInTable(int row, const QSqlRecord &values) override;

private:
    bool zeileDa(const QVariant &schluessel) const;

    QString m_schluessel;
    std::optional<std::pair<int, Qt::SortOrder>> m_sortierung;
    bool m_geaendert = false;
    bool m_nurBedingung = false; // while Oeffnen sets its condition
    // After a write that the server rolled back, a dataset that wrote has re-read
    // the rows as written and holds no edits; these wait for rows read anew.
    QList<Aenderung> m_ausstehend;
    QString m_meldung; // a row write's failure, already worded
};
