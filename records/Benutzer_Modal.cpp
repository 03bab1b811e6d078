/*
 * Builds and checks the user editor: name, first name and active flag, then a login group holding
 * the login name and a masked, read-only password field whose trailing button is the only way to
 * set a new digest. Before a save, Satz_Pruefen refuses a deactivation that would leave no active
 * user, asks before users deactivate themselves, checks the trimmed login name against the other
 * active users' names and writes it back trimmed. Satz_Vor_Schreiben repeats the last-active count
 * under a table lock. Each refusal shows its own message and throws StillerAbbruch; after an OK
 * close the lookup Rep_User_All is read again.
 */
#include "records/Benutzer_Modal.h"

#include "core/Data_Lookup.h"
#include "core/Datenmenge.h"
#include "core/Einstellungen.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Passwort.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "platform/DatensatzBindung.h"
#include "platform/LayoutItem.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace {

// The title of both password prompts.
const QString Titel = QStringLiteral("Benutzerpasswort");

} // namespace

TForm_Benutzer_Modal::TForm_Benutzer_Modal(QWidget *parent)
    : TForm_Modal_Satz({.Tabelle = QStringLiteral("benutzer"),
                        .TaskNeu = QStringLiteral("new_Benutzer"),
                        .TaskLoeschen = QStringLiteral("delete_Benutzer"),
                        .SchluesselName = QStringLiteral("Benutzer"),
                        .Name = QStringLiteral("Form_Benutzer_Modal"),
                        .Titel = QStringLiteral("Benutzer"),
                        .TitelFeld = QStringLiteral("Name"),
                        .Groesse = {480, 360},
                        .SeitenBild = Bilder::Benutzer,
                        .Bild = Bilder::Benutzer,
                        .DetailTyp = tDetailTyp::tdt_Benutzer},
                       parent) {
    lg_Main_Basis->setFlat(true);

    Edit_Name = Textfeld(QStringLiteral("Edit_Name"));
    LayoutItem *name =
        Feld(QStringLiteral("li_Name"), QStringLiteral("Name"), Edit_Name, QStringLiteral("Name"));
    // Only the caption is given the required look; the field itself is not changed by this call.
    TDM_Lookup::Setze_Pflicht_Look(name->captionLabel(), true);
    Zeile({name});
    Edit_Vorname = Textfeld(QStringLiteral("Edit_Vorname"));
    Zeile({Feld(QStringLiteral("li_Vorname"), QStringLiteral("Vorname"), Edit_Vorname,
                QStringLiteral("Vorname"))});
    cb_Aktiv = Haekchen(QStringLiteral("cb_Aktiv"));
    Zeile({Feld(QStringLiteral("li_Aktiv"), QStringLiteral("Aktiv"), cb_Aktiv,
                QStringLiteral("aktiv"))});

    LG_Anmeldung = new QGroupBox(QStringLiteral("Anmeldung"));
    LG_Anmeldung->setObjectName(QStringLiteral("LG_Anmeldung"));
    new QVBoxLayout(LG_Anmeldung);
    lg_Main_Basis->layout()->addWidget(LG_Anmeldung);
    Edit_Anmeldung = Textfeld(QStringLiteral("Edit_Anmeldung"));
    LayoutItem *anmeldung = Feld(QStringLiteral("li_Anmeldung"), QStringLiteral("Benutzername"),
                                 Edit_Anmeldung, QStringLiteral("BenutzerName"));
    TDM_Lookup::Setze_Pflicht_Look(anmeldung->captionLabel(), true);
    Zeile({anmeldung}, LG_Anmeldung);
    // Shows the stored digest masked; only the button changes it.
    ButtonEdit_Pass = Textfeld(QStringLiteral("ButtonEdit_Pass"));
    ButtonEdit_Pass->setEchoMode(QLineEdit::Password);
    ButtonEdit_Pass->setReadOnly(true);
    // The action sits inside the line edit; its click runs ButtonEdit_PassPropertiesButtonClick.
    ButtonEdit_Pass_Knopf = ButtonEdit_Pass->addAction(
        TDM_Lookup::ImageList_Basis(Bilder::Passwort), QLineEdit::TrailingPosition);
    ButtonEdit_Pass_Knopf->setObjectName(QStringLiteral("ButtonEdit_Pass_Knopf"));
    ButtonEdit_Pass_Knopf->setToolTip(QStringLiteral("Eingabe Passwort"));
    connect(ButtonEdit_Pass_Knopf, &QAction::triggered, this,
            &TForm_Benutzer_Modal::ButtonEdit_PassPropertiesButtonClick);
    Zeile({Feld(QStringLiteral("li_Passwort"), QStringLiteral("Passwort"), ButtonEdit_Pass,
                QStringLiteral("Password"))},
          LG_Anmeldung);
    // The stretch keeps the rows and the login group at the top of the page.
    static_cast<QBoxLayout *>(lg_Main_Basis->layout())->addStretch(1);

    Felder_Fertig();
}

void TForm_Benutzer_Modal::ButtonEdit_PassPropertiesButtonClick() {
    // A digest without the installation's salt could be looked up in any MD5 table.
    if (Einstellungen::Passwort_Salz().isEmpty()) {
        Meldung_Fehler(Einstellungen::Salz_Fehlt(QStringLiteral("Das Setzen des Passworts ist")));
        return;
    }
    // An empty optional means the prompt was cancelled; a cancel at either prompt leaves Password
    // as it was.
    const auto neu = Eingabe_Abfrage(Titel, QStringLiteral("Neues Passwort"), true);
    if (!neu)
        return;
    const auto wiederholung = Eingabe_Abfrage(Titel, QStringLiteral("Wiederholung"), true);
    if (!wiederholung)
        return;
    // Two different entries change nothing; the user starts again with the button.
    if (*neu != *wiederholung) {
        Meldung_Warnung(QStringLiteral("Benutzerpasswort stimmt nicht überein!"));
        return;
    }
    // The empty text, not NULL, for an empty password.
    ds_Satz->setWert(QStringLiteral("Password"),
                     neu->isEmpty() ? QStringLiteral("") : Passwort_Hash(*neu));
}

// True only when aktiv is not 1 now and its cell in the first row is modified. For example, aktiv
// 1 changed to 0 gives true; a user loaded as inactive whose name alone changes gives false, so
// saving an inactive user needs no check.
bool TForm_Benutzer_Modal::Wird_Deaktiviert() const {
    return ds_Satz->wert(QStringLiteral("aktiv")).toInt() != 1 &&
           Q_Satz->isDirty(Q_Satz->index(0, Q_Satz->fieldIndex(QStringLiteral("aktiv"))));
}

// Counts the active users other than this record. A positive count returns; a zero count, or a
// query that yields no row, warns and aborts.
void TForm_Benutzer_Modal::Letzten_Aktiven_Pruefen() {
    QSqlQuery andere = SQL_Abfrage(
        QStringLiteral("select count(*) from benutzer where aktiv = 1 and lfdnr <> :nr"),
        {{QStringLiteral("nr"), Satz_Schluessel()}});
    if (andere.next() && andere.value(0).toInt() > 0)
        return;
    Meldung_Warnung(QStringLiteral("Der letzte aktive Benutzer kann nicht deaktiviert werden: "
                                   "danach könnte sich niemand mehr anmelden."));
    throw StillerAbbruch();
}

void TForm_Benutzer_Modal::Satz_Vor_Schreiben() {
    // Only a deactivation takes the lock; every other save writes without it.
    if (!Wird_Deaktiviert())
        return;
    // Two workstations deactivating the last two users would each count the
    // other as active: the lock makes the second wait and count again.
    SQL_Abfrage(QStringLiteral("lock table benutzer in share row exclusive mode"));
    Letzten_Aktiven_Pruefen();
}

void TForm_Benutzer_Modal::Satz_Pruefen() {
    if (Wird_Deaktiviert()) {
        // Runs before the question below, so users are asked about deactivating themselves only
        // when another active user remains.
        Letzten_Aktiven_Pruefen();
        if (Satz_Schluessel() == RCode.User_ID &&
            !Frage_JaNein(QStringLiteral("Sie deaktivieren Ihren eigenen Benutzer und können sich "
                                         "danach nicht mehr anmelden. Trotzdem speichern?"),
                          true))
            throw StillerAbbruch();
    }
    const QVariant gespeichert = ds_Satz->wert(QStringLiteral("BenutzerName"));
    const QString anmeldung = gespeichert.toString().trimmed();
    // Only an active user's non-empty login name is checked, so an inactive user may keep the name
    // an active one uses.
    if (!anmeldung.isEmpty() && ds_Satz->wert(QStringLiteral("aktiv")).toInt() == 1)
        Anmeldung_Pruefen(anmeldung);
    // Writes back only when trimming changed the value: " meier " becomes "meier", and all blanks
    // become NULL; a NULL name is left untouched.
    if (!gespeichert.isNull() && anmeldung != gespeichert.toString())
        ds_Satz->setWert(QStringLiteral("BenutzerName"),
                         anmeldung.isEmpty() ? QVariant() : QVariant(anmeldung));
}

void TForm_Benutzer_Modal::Anmeldung_Pruefen(const QString &anmeldung) {
    // Compared as the login dialog finds a user.
    const int andere =
        F_Query_ReturnVar(
            QStringLiteral("count(*)"), QStringLiteral("benutzer"),
            QStringLiteral("aktiv = 1 and lfdnr <> :nr and "
                           "lower(rtrim(benutzername)) = lower(:name)"),
            -1, {{QStringLiteral("nr"), Satz_Schluessel()}, {QStringLiteral("name"), anmeldung}})
            .toInt();
    if (andere < 0)
        throw StillerAbbruch(); // the failed check's box has been shown
    if (andere > 0) {
        Meldung_Warnung(QStringLiteral("Der Benutzername „%1“ gehört schon einem anderen "
                                       "aktiven Benutzer.")
                            .arg(anmeldung));
        throw StillerAbbruch();
    }
}

void TForm_Benutzer_Modal::Satz_Geschlossen() {
    // Nothing is reloaded after a cancel, or when DM_Lookup does not exist.
    if (ModalResult() == TModalResult::mrOk && DM_Lookup)
        DM_Lookup->Neu_Lesen(QStringLiteral("Rep_User_All"));
}
