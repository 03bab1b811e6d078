#include "core/MRU.h"

#include "core/CommaText.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"

#include <QComboBox>

QStringList MRU_Laden(const QString &name) {
    const SQL_Werte werte{{QStringLiteral("name"), name}};
    QSqlQuery query;
    try {
        query = SQL_Abfrage(QStringLiteral("select mru from mrv_mru where name = :name"), werte,
                            SQL_Art::Lesend);
    } catch (const MerovinFehler &fehler) {
        // A failed read never leads to a second row of the name.
        Meldung_Fehler(QStringLiteral("F_Query_ReturnVar\r\n") + fehler.meldung());
        return {};
    }
    if (!query.next()) {
        // A failed insert has shown its box; the list is empty either way.
        static_cast<void>(F_Query_Append(QStringLiteral("mrv_mru"), QStringLiteral("name, mru"),
                                         QStringLiteral(":name, ''"), {}, werte));
        return {};
    }
    return CommaText_Lesen(query.value(0).toString());
}

void MRU_Speichern(const QStringList &liste, const QString &name) {
    // A failed write has shown its box; the list then stays as it was stored.
    static_cast<void>(F_Query_Update(
        QStringLiteral("mrv_mru"), QStringLiteral("mru = :mru"), QStringLiteral("name = :name"),
        {{QStringLiteral("name"), name}, {QStringLiteral("mru"), CommaText_Schreiben(liste)}}));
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
