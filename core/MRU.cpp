#include "core/MRU.h"

#include "core/CommaText.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"

#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One bound statement; a failure shows the box of the query routine it stands for.
bool ausfuehren(QSqlQuery &query, const QString &sql, const QVariantMap &werte,
                const QString &routine) {
    query.prepare(sql);
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (query.exec())
        return true;
    Meldung_Fehler(routine + QStringLiteral("\r\n") + Server_Meldung(query.lastError()));
    return false;
}

} // namespace

QStringList MRU_Laden(const QString &name) {
    QSqlQuery query(RGlobal.SQL_Server);
    if (!ausfuehren(query, QStringLiteral("select mru, name from mrv_mru where name = :name"),
                    {{"name", name}}, QStringLiteral("F_Query_ReturnVar")))
        return {}; // a failed read never leads to a second row of the name
    if (!query.next()) {
        QSqlQuery einfuegen(RGlobal.SQL_Server);
        ausfuehren(einfuegen, QStringLiteral("insert into mrv_mru (name, mru) values (:name, '')"),
                   {{"name", name}}, QStringLiteral("F_Query_Append"));
        return {};
    }
    return CommaText_Lesen(query.value(0).toString());
}

void MRU_Speichern(const QStringList &liste, const QString &name) {
    QSqlQuery query(RGlobal.SQL_Server);
    ausfuehren(query, QStringLiteral("update mrv_mru set mru = :mru where name = :name"),
               {{"name", name}, {"mru", CommaText_Schreiben(liste)}},
               QStringLiteral("F_Query_Update"));
}

void MRU_Laden(QComboBox &steuerung, const QString &name) {
    const QString text = steuerung.currentText();
    steuerung.clear();
    steuerung.addItems(MRU_Laden(name));
    steuerung.setCurrentText(text);
}

void MRU_Speichern(const QComboBox &steuerung, const QString &name) {
    QStringList liste;
    for (int i = 0; i < steuerung.count(); ++i)
        liste << steuerung.itemText(i);
    MRU_Speichern(liste, name);
}
