#include "core/LogIn.h"

#include "core/Einstellungen.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/Logo.h"
#include "core/Passwort.h"
#include "core/SQL_Utils.h"
#include "core/Utils.h"
#include "platform/OhneEscape.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString UserNameSchluessel = QStringLiteral("Merovin/UserName");

// QSettings keeps a read's format error as its status even after a good write,
// so an unreadable file is replaced by a clean one before writing.
bool Haupt_Ini_Schreiben(const QString &name) {
    const QString pfad = TForm_LogIn::Haupt_Ini();
    bool lesbar;
    {
        QSettings alt(pfad, QSettings::IniFormat);
        alt.allKeys(); // the file is read on first access
        lesbar = alt.status() == QSettings::NoError;
        // The same user again: the file already says it, and a write costs a sync to disk.
        if (lesbar && alt.value(UserNameSchluessel).toString() == name)
            return true;
    }
    if (!lesbar && !QFile::remove(pfad))
        return false;
    QSettings ini(pfad, QSettings::IniFormat);
    ini.setValue(UserNameSchluessel, name);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace

TForm_LogIn::TForm_LogIn(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form_LogIn"));
    setWindowTitle(QStringLiteral("Merovin"));
    setFixedSize(361, 137);
    setAutoFillBackground(true);
    QPalette farbe = palette();
    farbe.setColor(QPalette::Window, QColor(135, 206, 235));
    setPalette(farbe);
    Escape_Sperren(this); // only the close button leaves the login

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("LogoBild"));
    logo->setPixmap(Merovin_Bild(40).scaledToWidth(110, Qt::SmoothTransformation));
    Edit_User = new QLineEdit(this);
    Edit_User->setObjectName(QStringLiteral("Edit_User"));
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    But_OK = new QPushButton(QStringLiteral("Anmelden"), this);
    But_OK->setObjectName(QStringLiteral("But_OK"));
    But_OK->setDefault(true); // Enter anywhere logs in

    // Each caption names its field, also for the accessibility tree.
    auto *benutzername = new QLabel(QStringLiteral("Benutzername"), this);
    benutzername->setBuddy(Edit_User);
    auto *passwort = new QLabel(QStringLiteral("Passwort"), this);
    passwort->setBuddy(Edit_Password);

    auto *raster = new QGridLayout(this);
    raster->addWidget(logo, 0, 0, 4, 1);
    raster->addWidget(benutzername, 0, 1);
    raster->addWidget(Edit_User, 1, 1);
    raster->addWidget(passwort, 2, 1);
    raster->addWidget(Edit_Password, 3, 1);
    raster->addWidget(But_OK, 4, 0, 1, 2);
    setTabOrder(Edit_Password, But_OK);
    setTabOrder(But_OK, Edit_User);

    connect(But_OK, &QPushButton::clicked, this, [this] {
        try {
            But_OKClick();
            // The dialog is kept until the program ends: it keeps no password.
            Edit_Password->clear();
            accept();
        } catch (const StillerAbbruch &) {
        }
    });
}

QString TForm_LogIn::Haupt_Ini() {
    return RLWL.INI + QStringLiteral("Haupt.ini");
}

void TForm_LogIn::showEvent(QShowEvent *event) {
    setWindowTitle(QStringLiteral("Merovin     (") + RGlobal.Version + u')');
    Edit_User->setText(
        QSettings(Haupt_Ini(), QSettings::IniFormat).value(UserNameSchluessel).toString());
    // A remembered name leaves only the password to type; without one the name comes first.
    (Edit_User->text().isEmpty() ? Edit_User : Edit_Password)->setFocus();
    QDialog::showEvent(event);
}

void TForm_LogIn::ablehnen(const QString &warnung) {
    if (!warnung.isEmpty())
        Meldung_Warnung(warnung);
    throw StillerAbbruch();
}

void TForm_LogIn::But_OKClick() {
    const QString name = Edit_User->text().trimmed();
    if (name.isEmpty())
        ablehnen(QStringLiteral("Anmeldename -- fehlt!"));

    // Found as the original collation found it: without regard to letter case
    // and trailing blanks.
    QSqlQuery query;
    try {
        query = SQL_Abfrage(
            QStringLiteral("SELECT lfdnr, vollname, password FROM benutzer "
                           "WHERE aktiv = 1 AND lower(rtrim(benutzername)) = lower(:name)"),
            {{QStringLiteral("name"), name}});
    } catch (const MerovinFehler &fehler) {
        Meldung_Fehler(fehler.meldung());
        ablehnen({});
    }
    if (query.size() != 1 || !query.next())
        ablehnen(QStringLiteral("Anmeldename -- nicht gültig!"));

    const QString gespeichert = query.value(2).toString();
    const QString passwort = Edit_Password->text();
    if (!gespeichert.isEmpty() && passwort.trimmed().isEmpty())
        ablehnen(QStringLiteral("Passwort -- fehlt!"));
    // Without the salt no digest can match: say so, not "wrong password".
    if (!gespeichert.isEmpty() && Einstellungen::Passwort_Salz().isEmpty()) {
        Meldung_Fehler(Einstellungen::Salz_Fehlt(QStringLiteral("Die Anmeldung mit Passwort ist")));
        ablehnen({});
    }
    const QString eingegeben = passwort.isEmpty() ? QString() : Passwort_Hash(passwort);
    if (gespeichert != eingegeben)
        ablehnen(QStringLiteral("Ungültiger Benutzername und/oder Passwort!"));

    RCode.User_ID = query.value(0).toInt();
    RCode.VollName = query.value(1).toString();

    if (!Haupt_Ini_Schreiben(name))
        Meldung_Fehler(QStringLiteral("%1 kann nicht geschrieben werden.").arg(Haupt_Ini()));
}
