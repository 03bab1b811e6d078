#include "core/Start_Close.h"

#include "core/Format.h"
#include "core/Global.h"
#include "core/Utils.h"
#include "framework/ShowModal_Util.h"
#include "platform/XdgEmail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

bool Laeuft_Im_Debugger() {
    if (qEnvironmentVariable("MEROVIN_DEVELOPMENT") == QStringLiteral("1"))
        return true;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream text(&status);
    for (QString zeile = text.readLine(); !zeile.isNull(); zeile = text.readLine()) {
        if (zeile.startsWith(QStringLiteral("TracerPid:")))
            return zeile.section(u':', 1).trimmed() != QStringLiteral("0");
    }
    return false;
}

bool Programm_Start() {
    Format::Einstellen();
    RGlobal.ApplicationTitel = QCoreApplication::applicationName();
    RGlobal.Version = Datei_Version();
    RGlobal.EXE = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    RLWL.EXE = Pfad_Mit_Trenner(QCoreApplication::applicationDirPath());
    RLWL.USER =
        Pfad_Mit_Trenner(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
        RGlobal.ApplicationTitel + u'/';
    RLWL.TEMP = RLWL.USER + QStringLiteral("TEMP/");
    RLWL.INI = RLWL.USER + QStringLiteral("INI/");
    QDir().mkpath(RLWL.TEMP);
    // It holds the documents' PDFs: for this user alone, whatever the umask.
    QFile::setPermissions(RLWL.TEMP, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(RLWL.INI);
    // Attachment copies of older mails, kept beyond TEMP for the mail client.
    XdgEmail::Alte_Anhaenge_Loeschen();
    Farben_Init();
    return true;
}

void Programm_Ende() {
    Setze_Cursor(1);
    // The cached editors store their layouts and close their datasets while the
    // connection is still open.
    for (int typ = Ordinal(tDetailTyp::tdt_typ_last_element); typ >= Ordinal(tDetailTyp::tdt_Ohne);
         --typ)
        ShowModal_Freigeben(static_cast<tDetailTyp>(typ));
    Ordner_Loeschen(RLWL.TEMP);
    Setze_Cursor(-1);
}
