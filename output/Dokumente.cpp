/*
 * Keeps one PDF per document kind and key in table Dokumente and brings it back as a file.
 * Dokument_Import reads the whole file into memory and replaces the stored rows in one
 * transaction. Dokument_Export fetches the row, accepts it only when exactly one exists, builds a
 * file name that stays inside TEMP and writes the bytes there. Beleg_Mail_Senden reads address and
 * number from Auftrag, exports the stored PDF without opening it and hands both to TMAPIMail,
 * which opens the mail client's composer.
 */
#include "output/Dokumente.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "output/SendMapiMail.h"
#include "platform/PdfA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <algorithm>

namespace {

const QString Zeilenende = QStringLiteral("\r\n");

const QString SQL_Dokument =
    QStringLiteral("SELECT Name, Daten FROM Dokumente WHERE ObjektArt = :art AND ObjektID = :id");
// Old rows out and the new one in, in one transaction: the document is
// replaced whole, and a pair with several rows (a database without the unique
// index) is left with one.
const QString SQL_Dokument_Loeschen =
    QStringLiteral("DELETE FROM Dokumente WHERE ObjektArt = :art AND ObjektID = :id");
const QString SQL_Dokument_Neu =
    QStringLiteral("INSERT INTO Dokumente (ObjektArt, ObjektID, Name, Daten)"
                   " VALUES (:art, :id, :name, :daten)");
const QString SQL_Beleg =
    QStringLiteral("SELECT lfdnr, Mail, Nummer FROM Auftrag WHERE lfdnr = :id");

// Bind values shared by select, delete and insert, with the kind as a one-character text: ('R',
// 42) gives art "R" and id 42.
QVariantMap schluessel(QChar art, int lfdnr) {
    return {{QStringLiteral("art"), QString(art)}, {QStringLiteral("id"), lfdnr}};
}

// A short read, with fewer bytes than the file reports, fails like an open error, so a partial
// document is never stored. An empty file fails too, because Dokument_Export treats a row without
// bytes as no document.
QByteArray dateiLesen(const QString &datei) {
    QFile file(datei);
    QByteArray daten;
    if (file.open(QIODevice::ReadOnly))
        daten = file.readAll();
    if (file.error() != QFileDevice::NoError || daten.size() != file.size())
        throw MerovinFehler(QStringLiteral("Die Datei kann nicht gelesen werden:") + Zeilenende +
                            datei + Zeilenende + file.errorString());
    if (daten.isEmpty())
        throw MerovinFehler(QStringLiteral("Die Datei ist leer:") + Zeilenende + datei);
    return daten;
}

// Both statements are prepared before the transaction begins, so an error there leaves the table
// untouched. An error inside it is rethrown with the operation's name in front, and the
// uncommitted transaction is left behind.
void speichern(QChar art, int lfdnr, const QString &name, const QByteArray &daten) {
    // Both queries outlive the rollback, so their statements are freed after it.
    const QVariantMap werte = schluessel(art, lfdnr);
    std::unique_ptr<TQuery> loeschen = F_Query_Satz(SQL_Dokument_Loeschen, false, werte);
    QVariantMap zeile = werte;
    zeile.insert(QStringLiteral("name"), name);
    zeile.insert(QStringLiteral("daten"), daten);
    std::unique_ptr<TQuery> einfuegen = F_Query_Satz(SQL_Dokument_Neu, false, zeile);
    try {
        Transaktion transaktion;
        loeschen->Open();
        einfuegen->Open();
        transaktion.commit();
    } catch (const MerovinFehler &fehler) {
        throw MerovinFehler(QStringLiteral("Dokument_Import") + Zeilenende + fehler.meldung());
    }
}

// The file-name part of the stored name, so no stored text reaches a folder
// other than TEMP; a name that is no plain PDF name (also "." and "..") gives
// way to kind, key and ".pdf".
QString tempName(const QString &gespeichert, QChar art, int lfdnr) {
    // Cuts after the later of the last slash and the last backslash; with neither, lastIndexOf
    // gives -1 and the whole text is kept. "C:\Belege\R-1001.pdf" gives "R-1001.pdf", while an
    // empty name or "R-1001.txt" gives "R_1001.pdf" for kind R and key 1001.
    const QString name = gespeichert.mid(
        std::max(gespeichert.lastIndexOf(u'/'), gespeichert.lastIndexOf(u'\\')) + 1);
    const bool brauchbar = name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) &&
                           std::none_of(name.cbegin(), name.cend(), [](QChar c) {
                               return c.category() == QChar::Other_Control;
                           });
    return brauchbar ? name : QString(art) + u'_' + QString::number(lfdnr) + QStringLiteral(".pdf");
}

// True only when TEMP is absolute and the file's folder, passed through Pfad_Mit_Trenner, equals
// TEMP itself, so a name that still leads into a subfolder fails.
bool inTemp(const QString &pfad) {
    return QDir::isAbsolutePath(RLWL.TEMP) && Pfad_Mit_Trenner(QFileInfo(pfad).path()) == RLWL.TEMP;
}

// "Q" with number 17 gives "Angebot AG-17"; any other kind gives an empty subject.
QString betreff(QChar art, const QString &nummer) {
    switch (art.unicode()) {
    case u'A':
        return QStringLiteral("Auftragsbestätigung AB-") + nummer;
    case u'Q':
        return QStringLiteral("Angebot AG-") + nummer;
    case u'R':
        return QStringLiteral("Rechnung ") + nummer;
    default:
        return {};
    }
}

} // namespace

bool Dokument_Import(QChar art, int lfdnr, const QString &name, const QString &datei) {
    if (!QFileInfo(datei).isFile())
        return false;
    speichern(art, lfdnr, name, dateiLesen(datei));
    return true;
}

QString Dokument_Export(QChar art, int lfdnr, bool oeffnen) {
    std::unique_ptr<TQuery> query = F_Query_Satz(SQL_Dokument, true, schluessel(art, lfdnr));
    if (!query)
        return {};
    // The fields are taken while the cursor still stands on the first row, and Next then shows
    // whether a second one exists. No row and several rows both give an empty result.
    const bool gefunden = !query->Eof();
    const QString gespeichert = query->FieldByName(QStringLiteral("Name")).toString();
    const QByteArray daten = query->FieldByName(QStringLiteral("Daten")).toByteArray();
    query->Next();
    const bool einzig = gefunden && query->Eof();
    F_Query_Free(query);
    if (!einzig || daten.isEmpty())
        return {};

    // An older copy is replaced; one held open by a viewer makes way for a
    // numbered name in the same folder.
    const QString name = tempName(gespeichert, art, lfdnr);
    // Checked on the joined path, so a relative TEMP setting writes nothing.
    if (!inTemp(RLWL.TEMP + name))
        return {};
    const QString pfad = Datei_Name_Frei(name, RLWL.TEMP, false, true);
    if (pfad.isEmpty())
        return {};
    // Only the write is guarded here: its failure is shown and reported as an empty path, like a
    // missing row.
    try {
        PdfA::save(daten, pfad);
    } catch (const MerovinFehler &fehler) {
        Meldung_Fehler(fehler.meldung());
        return {};
    }
    if (oeffnen)
        Datei_Oeffnen(pfad, false);
    return pfad;
}

bool Beleg_Mail_Senden(QChar art, int lfdnr) {
    std::unique_ptr<TQuery> beleg = F_Query_Satz(SQL_Beleg, true, {{QStringLiteral("id"), lfdnr}});
    if (!beleg || beleg->Eof())
        return false;

    TMAPIMail mail;
    mail.EditDialog = true;
    mail.ResolveNames = false;
    mail.AddRecipients(beleg->FieldByName(QStringLiteral("Mail")).toString());
    mail.Subject = betreff(art, beleg->FieldByName(QStringLiteral("Nummer")).toString());
    F_Query_Free(beleg);
    const QString anhang = Dokument_Export(art, lfdnr, false);
    // The file is attached only when the export produced one that exists; without a PDF the
    // composer still opens.
    if (!anhang.isEmpty() && QFileInfo::exists(anhang))
        mail.Attachments << anhang;

    const bool gesendet = mail.Send();
    // A missing mail program gets its own warning, which also names the PDF already written so the
    // user can open it from the list.
    if (mail.LastError() == TMAPIMail::KeinMailsystem) {
        QString text = QStringLiteral("Es ist kein E-Mail-Programm eingerichtet: die Mail wurde "
                                      "nicht erstellt.");
        if (!mail.Attachments.isEmpty())
            text += QStringLiteral("\r\nDas PDF „%1“ ist gespeichert und kann aus der "
                                   "Liste geöffnet werden.")
                        .arg(QFileInfo(anhang).fileName());
        Meldung_Warnung(text);
    } else if (!gesendet) {
        Meldung_Warnung(mail.LastErrorText());
    }
    return gesendet;
}
