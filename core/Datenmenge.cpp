#include "core/Datenmenge.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

TDatenmenge::TDatenmenge(const QString &tabelle, const QString &schluessel, QObject *parent)
    : QSqlTableModel(parent, RGlobal.SQL_Server), m_schluessel(schluessel.toLower()) {
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(tabelle.toLower());
}

bool TDatenmenge::Oeffnen(int wert) {
    return Oeffnen(m_schluessel, wert);
}

bool TDatenmenge::Oeffnen(const QString &spalte, int wert) {
    setFilter(QStringLiteral("%1 = %2").arg(spalte.toLower()).arg(wert));
    return select();
}

QString TDatenmenge::FehlerKeinSatz() {
    return QStringLiteral("Der Datensatz wurde nicht gespeichert: er ist nicht mehr vorhanden "
                          "(inzwischen an anderer Stelle gelöscht oder geändert).");
}

bool TDatenmenge::updateRowInTable(int row, const QSqlRecord &values) {
    QStringList zuweisungen;
    SQL_Werte werte;
    for (int i = 0; i < values.count(); ++i) {
        if (!values.isGenerated(i))
            continue;
        const QString name = QStringLiteral("w%1").arg(i);
        zuweisungen << QStringLiteral("%1 = :%2").arg(values.fieldName(i), name);
        werte.insert(name, values.value(i));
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
            SQL_Abfrage(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :schluessel")
                            .arg(tableName(), zuweisungen.join(u','), m_schluessel),
                        werte);
        if (schluessel.isNull() || query.numRowsAffected() != 1) {
            setLastError(QSqlError(QString(), FehlerKeinSatz(), QSqlError::StatementError));
            return false;
        }
    } catch (const MerovinFehler &fehler) {
        setLastError(QSqlError(QString(), fehler.meldung(), QSqlError::StatementError));
        return false;
    }
    return true;
}
