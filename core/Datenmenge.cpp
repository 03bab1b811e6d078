#include "core/Datenmenge.h"

#include "core/Data_Global.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

TDatenmenge::TDatenmenge(const QString &tabelle, const QString &schluessel, QObject *parent)
    : QSqlTableModel(parent, RGlobal.SQL_Server), m_schluessel(schluessel.toLower()) {
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(tabelle.toLower());
}

bool TDatenmenge::select() {
    if (m_nurBedingung)
        return false; // Oeffnen reads once the condition is set
    for (bool ersterVersuch = true;; ersterVersuch = false) {
        {
            const SQL_Anweisung anweisung;
            // No server to ask: the rows shown and their edits stay as they are.
            if (!database().isOpen()) {
                setLastError(QSqlError(QString(), QString(), QSqlError::ConnectionError));
                return false;
            }
            // A read that failed on a lost connection took the table's columns with it.
            if (record().isEmpty()) {
                const QString bedingung = filter();
                setTable(tableName());
                QSqlTableModel::setFilter(bedingung);
                if (m_sortierung)
                    QSqlTableModel::setSort(m_sortierung->first, m_sortierung->second);
            }
            if (QSqlTableModel::select()) {
                m_ausstehend.clear(); // dropped with the cache, as every read drops it
                return true;
            }
        }
        if (!ersterVersuch || !SQL_Nochmal_Lesen(lastError()))
            return false;
    }
}

void TDatenmenge::setSort(int spalte, Qt::SortOrder folge) {
    m_sortierung = {spalte, folge};
    QSqlTableModel::setSort(spalte, folge);
}

bool TDatenmenge::Oeffnen(int wert) {
    return Oeffnen(m_schluessel, wert);
}

bool TDatenmenge::Oeffnen(const QString &spalte, int wert) {
    {
        // The base reads the rows at once when some are shown; once is enough.
        const QScopedValueRollback<bool> nurBedingung(m_nurBedingung, true);
        setFilter(QStringLiteral("%1 = %2").arg(spalte.toLower()).arg(wert));
    }
    return select();
}

QList<TDatenmenge::Aenderung> TDatenmenge::offeneAenderungen() const {
    QList<Aenderung> liste = m_ausstehend; // put back first, so later edits win
    const int key = fieldIndex(m_schluessel);
    for (int z = 0; z < rowCount(); ++z)
        for (int s = 0; s < columnCount(); ++s)
            if (isDirty(index(z, s)))
                liste.append({data(index(z, key)), s, data(index(z, s), Qt::EditRole)});
    return liste;
}

bool TDatenmenge::wiederherstellen(const QList<Aenderung> &liste) {
    if (!select()) {
        m_ausstehend = liste;
        return false;
    }
    const int key = fieldIndex(m_schluessel);
    for (const Aenderung &a : liste)
        for (int z = 0; z < rowCount(); ++z)
            if (data(index(z, key)) == a.schluessel)
                setData(index(z, a.spalte), a.wert, Qt::EditRole);
    return true;
}

void TDatenmenge::verwerfen() {
    m_ausstehend.clear();
    revertAll();
}

QString TDatenmenge::FehlerKeinSatz() {
    return QStringLiteral("Der Datensatz wurde nicht gespeichert: er ist nicht mehr vorhanden "
                          "(inzwischen an anderer Stelle gelöscht oder geändert).");
}

QString TDatenmenge::FehlerGeaendert() {
    return QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert. "
                          "Die Änderungen wurden nicht gespeichert; angezeigt wird der "
                          "gespeicherte Stand.");
}

SatzGeaendert::SatzGeaendert() : MerovinFehler(TDatenmenge::FehlerGeaendert()) {}

SatzFehlt::SatzFehlt(const QString &meldung) : MerovinFehler(meldung) {}

bool TDatenmenge::updateRowInTable(int row, const QSqlRecord &values) {
    m_geaendert = false;
    QStringList zuweisungen;
    // The stamps change with every save; comparing them would refuse a save
    // that changes other columns than the one before it.
    QStringList bedingungen{QStringLiteral("%1 = :schluessel").arg(m_schluessel)};
    SQL_Werte werte;
    for (int i = 0; i < values.count(); ++i) {
        if (!values.isGenerated(i))
            continue;
        const QString feld = values.fieldName(i);
        const QString name = QStringLiteral("w%1").arg(i);
        zuweisungen << QStringLiteral("%1 = :%2").arg(feld, name);
        werte.insert(name, values.value(i));
        if (feld == QLatin1String("updated_at") || feld == QLatin1String("updated_by"))
            continue;
        const QString gelesen = QStringLiteral("a%1").arg(i);
        bedingungen << QStringLiteral("%1 IS NOT DISTINCT FROM :%2").arg(feld, gelesen);
        werte.insert(gelesen, QSqlQueryModel::data(index(row, i), Qt::EditRole));
    }
    if (zuweisungen.isEmpty())
        return true;
    // The key as the row was read: an editor may change the key column itself
    // (the company name keys the parameter row), and record() has the edit.
    const QVariant schluessel =
        QSqlQueryModel::data(index(row, fieldIndex(m_schluessel)), Qt::EditRole);
    werte.insert(QStringLiteral("schluessel"), schluessel);
    try {
        const QSqlQuery query =
            SQL_Abfrage(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(tableName(), zuweisungen.join(u','), bedingungen.join(" AND ")),
                        werte);
        if (schluessel.isNull() || query.numRowsAffected() != 1) {
            m_geaendert = !schluessel.isNull() && zeileDa(schluessel);
            setLastError(QSqlError(QString(), m_geaendert ? FehlerGeaendert() : FehlerKeinSatz(),
                                   QSqlError::StatementError));
            return false;
        }
    } catch (const MerovinFehler &fehler) {
        m_meldung = fehler.meldung();
        setLastError(QSqlError(QString(), m_meldung, QSqlError::StatementError));
        return false;
    }
    return true;
}

QString TDatenmenge::Fehlermeldung() const {
    // Worded once: a second pass would check the connection again and put its
    // own first line in place of the advice.
    const QSqlError fehler = lastError();
    if (!m_meldung.isEmpty() && fehler.databaseText() == m_meldung)
        return m_meldung;
    return SQL_Fehlermeldung(fehler);
}

bool TDatenmenge::zeileDa(const QVariant &schluessel) const {
    QSqlQuery query = SQL_Abfrage(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :schluessel").arg(tableName(), m_schluessel),
        {{QStringLiteral("schluessel"), schluessel}});
    return query.next();
}
