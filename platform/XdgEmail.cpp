#include "platform/XdgEmail.h"

#include "core/Global.h"
#include "core/Utils.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace XdgEmail {

namespace {

// A client that xdg-email runs in the foreground keeps it running until the
// user closes the composer; one that cannot start has failed well before this
// long, after which the composer counts as open.
constexpr int Wartezeit_ms = 3000;
constexpr int Aufbewahrung_Tage = 7;

// Some clients get the attachments as one quoted, comma-separated text that
// xdg-email decodes with `echo -e`: a copy's path holds nothing that could end
// or extend that text.
bool sicheresZeichen(QChar c) {
    return c.isLetterOrNumber() || QStringView(u"/._-+").contains(c);
}

QString sichererName(QString name) {
    for (QChar &c : name)
        if (c == u'/' || !sicheresZeichen(c))
            c = u'_';
    return name;
}

QString anhangOrdner() {
    return RLWL.USER + QStringLiteral("Mail/");
}

// Why a copy could not be written: 7 when its folder lacks the room, else 6.
int schreibFehler(const QString &ordner, qint64 bedarf) {
    return QStorageInfo(ordner).bytesAvailable() < std::max<qint64>(bedarf, 1) ? KeinPlatz : 6;
}

// The name of the copy: the given one or the source's, made safe; a name of
// dots alone would name a folder, so the source's name stands in for it.
QString kopieName(const QString &gegeben, const QFileInfo &quelle) {
    const QString name = sichererName(gegeben.trimmed());
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.'; }))
        return sichererName(quelle.fileName());
    return name;
}

// Copies each attachment into `ordner` under its name in the mail: 0, or
// xdg-email's code for the failure.
int kopieren(const Mail &mail, const QString &ordner, QStringList &argumente) {
    for (qsizetype i = 0; i < mail.anhaenge.size(); ++i) {
        const QString &anhang = mail.anhaenge[i];
        const QFileInfo quelle(anhang);
        if (!quelle.isFile())
            return 2;
        if (!quelle.isReadable())
            return 5;
        const QString kopie =
            Datei_Name_Frei(kopieName(mail.anhangNamen.value(i), quelle), ordner, false, false);
        if (kopie.isEmpty() || !QFile::copy(anhang, kopie))
            return schreibFehler(ordner, quelle.size());
        argumente << QStringLiteral("--attach") << kopie;
    }
    return 0;
}

int starten(const QStringList &argumente) {
    auto prozess = std::make_unique<QProcess>();
    prozess->setStandardInputFile(QProcess::nullDevice());
    prozess->setStandardOutputFile(QProcess::nullDevice());
    prozess->setStandardErrorFile(QProcess::nullDevice());
    prozess->setProcessEnvironment(Kind_Umgebung());
    // The wait runs the event loop, so the windows paint and the hourglass
    // shows; what the person types or clicks meanwhile waits for the answer.
    // It ends as soon as xdg-email does: a client that cannot start says so
    // then, one that took the mail and runs on in the foreground is open.
    QEventLoop warten;
    QTimer frist;
    frist.setSingleShot(true);
    QObject::connect(&frist, &QTimer::timeout, &warten, &QEventLoop::quit);
    QObject::connect(prozess.get(), &QProcess::finished, &warten, &QEventLoop::quit);
    QObject::connect(prozess.get(), &QProcess::errorOccurred, &warten,
                     [&warten](QProcess::ProcessError fehler) {
                         if (fehler == QProcess::FailedToStart)
                             warten.quit();
                     });
    prozess->start(QStringLiteral("xdg-email"), argumente);
    frist.start(Wartezeit_ms);
    if (prozess->state() != QProcess::NotRunning)
        warten.exec(QEventLoop::ExcludeUserInputEvents);
    if (prozess->error() == QProcess::FailedToStart)
        return 3;
    if (prozess->state() != QProcess::NotRunning) {
        // Freeing it would kill the client with the user's mail in it.
        QProcess *laeuft = prozess.release();
        QObject::connect(laeuft, &QProcess::finished, laeuft, &QObject::deleteLater);
        return 0;
    }
    return prozess->exitStatus() == QProcess::NormalExit ? prozess->exitCode() : 4;
}

} // namespace

int Verfassen(const Mail &mail) {
    // Without --utf8 a C locale cuts the subject at its first umlaut.
    QStringList argumente{QStringLiteral("--utf8")};
    for (const QString &adresse : mail.cc)
        argumente << QStringLiteral("--cc") << adresse;
    for (const QString &adresse : mail.bcc)
        argumente << QStringLiteral("--bcc") << adresse;
    if (!mail.betreff.isEmpty())
        argumente << QStringLiteral("--subject") << mail.betreff;
    if (!mail.text.isEmpty())
        argumente << QStringLiteral("--body") << mail.text;

    // Removed again unless the composer got it.
    std::optional<QTemporaryDir> ordner;
    if (!mail.anhaenge.isEmpty()) {
        const QString oben = anhangOrdner();
        if (!QDir::isAbsolutePath(oben) ||
            !std::all_of(oben.cbegin(), oben.cend(), sicheresZeichen) || !QDir().mkpath(oben))
            return 6;
        ordner.emplace(oben + QStringLiteral("XXXXXX"));
        if (!ordner->isValid())
            return schreibFehler(oben, 0);
        if (const int fehler = kopieren(mail, Pfad_Mit_Trenner(ordner->path()), argumente))
            return fehler;
    }
    argumente << mail.an;
    const int ergebnis = starten(argumente);
    if (ordner)
        ordner->setAutoRemove(ergebnis != 0);
    return ergebnis;
}

void Alte_Anhaenge_Loeschen() {
    const QDateTime grenze = QDateTime::currentDateTime().addDays(-Aufbewahrung_Tage);
    const QFileInfoList ordner =
        QDir(anhangOrdner()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &mail : ordner)
        if (mail.lastModified() < grenze)
            Ordner_Loeschen(mail.filePath());
}

} // namespace XdgEmail
