/*
 * Implements the user dialogs and file helpers. Every message box, save or open dialog and input
 * query first goes to a handler kept in a function-local static. Only when that handler is empty
 * does it fall back to the Qt dialog. The Setze_* functions swap a handler in and return the
 * previous one, so a test can restore it. One static code holds the cursor state and is shared by
 * Setze_Cursor, Cursor_Ist_Standard and SanduhrWaehrend. The file helpers pick free names, detect
 * files other programs hold, write files atomically or as CR LF text, and limit recursive deletion
 * to the per-user folder.
 */
#include "core/Utils.h"

#include "core/Fehler.h"
#include "core/Global.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStringConverter>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Each handler is created on first use and stays empty until a Setze_* call fills it; an empty
// std::function makes the caller use the Qt dialog.
MeldungsHandler &meldungsHandler() {
    static MeldungsHandler handler;
    return handler;
}

DateiDialogHandler &dateiDialogHandler() {
    static DateiDialogHandler handler;
    return handler;
}

DateiOeffnenHandler &dateiOeffnenHandler() {
    static DateiOeffnenHandler handler;
    return handler;
}

// Windows-1252, the ANSI code page of German Windows: Latin-1 with printable
// characters ("€", typographic quotes, dashes) in place of most C1 controls.
// A character it lacks becomes "?", as Windows writes it.
QByteArray ansiKodieren(const QString &text) {
    // Entry n of this table is written as byte 0x80 + n. This lookup runs before the range check,
    // so only listed characters reach bytes 0x80–0x9F; any other character in that range becomes
    // "?".
    static const char16_t Oben[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QByteArray bytes;
    // Each UTF-16 unit gives at most one byte, and a surrogate pair gives one, so the reservation
    // is never too small.
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // After skipping the low half, c is still the high surrogate, which matches neither the
        // table nor the ranges. A pair therefore yields exactly one "?", and so does a lone
        // surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i; // one character outside the page, one "?"
        const auto oben = std::find(std::begin(Oben), std::end(Oben), c);
        if (oben != std::end(Oben))
            bytes += char(0x80 + (oben - std::begin(Oben)));
        else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            bytes += char(c);
        else
            bytes += '?';
    }
    return bytes;
}

EingabeHandler &eingabeHandler() {
    static EingabeHandler handler;
    return handler;
}

// -1 means no override cursor of this module is pushed; 1 or 2 means exactly one is on Qt's
// override stack and must be popped before another is pushed.
qint16 &aktuellerCursor() {
    static qint16 code = -1;
    return code;
}

// With a handler set, only the handler answers and jaVorgabe is ignored. Otherwise a question
// returns true only when the clicked button is Ja, so closing the box any other way counts as No.
// Every other kind returns true after OK.
bool zeigeBox(MeldungsArt art, const QString &text, bool jaVorgabe = true) {
    if (meldungsHandler())
        return meldungsHandler()(art, text);

    QMessageBox box;
    box.setText(text);
    switch (art) {
    case MeldungsArt::Fehler:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Fehler"));
        break;
    case MeldungsArt::Warnung:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warnung"));
        break;
    case MeldungsArt::Frage:
    case MeldungsArt::FrageWarnung:
        box.setIcon(art == MeldungsArt::Frage ? QMessageBox::Question : QMessageBox::Warning);
        box.setWindowTitle(art == MeldungsArt::Frage ? QStringLiteral("Bestätigen")
                                                     : QStringLiteral("Warnung"));
        break;
    case MeldungsArt::Hinweis:
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(RGlobal.ApplicationTitel);
        break;
    }
    if (art == MeldungsArt::Frage || art == MeldungsArt::FrageWarnung) {
        QPushButton *ja = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        QPushButton *nein = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        box.setDefaultButton(jaVorgabe ? ja : nein);
        box.exec();
        return box.clickedButton() == ja;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

// Inside the per-user folder, never the folder itself, never relative or root.
bool darfRekursivLoeschen(const QString &pfad) {
    if (pfad.isEmpty() || QDir::isRelativePath(pfad) || RLWL.USER.isEmpty())
        return false;
    // canonicalFilePath resolves symbolic links and is empty for a path that does not exist, so a
    // missing target or user folder refuses. Appending "/" before startsWith rejects the user
    // folder itself and a sibling: with user "/d/u", "/d/u/x" passes, while "/d/u" and "/d/u2"
    // fail.
    const QString ziel = QFileInfo(pfad).canonicalFilePath();
    const QString user = QFileInfo(RLWL.USER).canonicalFilePath();
    if (ziel.isEmpty() || user.isEmpty() || ziel == QStringLiteral("/"))
        return false;
    return ziel.startsWith(user + u'/');
}

} // namespace

// std::exchange installs the new handler and hands back the old one; passing an empty handler
// restores the Qt dialogs.
MeldungsHandler Setze_Meldungs_Handler(MeldungsHandler handler) {
    return std::exchange(meldungsHandler(), std::move(handler));
}

DateiDialogHandler Setze_Datei_Dialog_Handler(DateiDialogHandler handler) {
    return std::exchange(dateiDialogHandler(), std::move(handler));
}

DateiOeffnenHandler Setze_Datei_Oeffnen_Handler(DateiOeffnenHandler handler) {
    return std::exchange(dateiOeffnenHandler(), std::move(handler));
}

EingabeHandler Setze_Eingabe_Handler(EingabeHandler handler) {
    return std::exchange(eingabeHandler(), std::move(handler));
}

std::optional<QString> Eingabe_Abfrage(const QString &titel, const QString &aufforderung,
                                       bool verdeckt) {
    if (eingabeHandler())
        return eingabeHandler()(titel, aufforderung, verdeckt);
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), titel, aufforderung,
                              verdeckt ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    // Cancel sets ok to false and gives nullopt; an accepted empty field still returns an empty
    // string.
    if (!ok)
        return std::nullopt;
    return text;
}

void Meldung_Fehler(const QString &text) {
    zeigeBox(MeldungsArt::Fehler, text);
}

void Meldung_Warnung(const QString &text) {
    zeigeBox(MeldungsArt::Warnung, text);
}

bool Frage_JaNein(const QString &frage, bool warnung, bool jaVorgabe) {
    return zeigeBox(warnung ? MeldungsArt::FrageWarnung : MeldungsArt::Frage, frage, jaVorgabe);
}

bool Frage_Loeschen(const QString &name) {
    // An empty name asks "Datensatz löschen?"; Yes stays the default answer.
    return Frage_JaNein(
        (name.isEmpty() ? QStringLiteral("Datensatz") : name) + QStringLiteral(" löschen?"), false);
}

void Setze_Cursor(qint16 code) {
    // Normalising every other code to -1 makes a repeated call with the same effective code a
    // no-op. For example, 1 then 2 pops the wait cursor and pushes the busy one; 0 afterwards pops
    // that and leaves nothing pushed.
    if (code != 1 && code != 2)
        code = -1;
    if (code == aktuellerCursor())
        return;
    // Without a GUI (command-line tools) there is no screen cursor; the state still counts.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        aktuellerCursor() = code;
        return;
    }
    if (aktuellerCursor() != -1)
        QApplication::restoreOverrideCursor();
    if (code == 1)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (code == 2)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    aktuellerCursor() = code;
}

bool Cursor_Ist_Standard() {
    return aktuellerCursor() == -1;
}

// The destructor resets to the default cursor, whatever cursor is set by then.
SanduhrWaehrend::SanduhrWaehrend() : m_umgeschaltet(Cursor_Ist_Standard()) {
    if (m_umgeschaltet)
        Setze_Cursor(1);
}

SanduhrWaehrend::~SanduhrWaehrend() {
    if (m_umgeschaltet)
        Setze_Cursor(-1);
}

QString Datei_Name_Frei(const QString &dateiName, const QString &ordner, bool nurName,
                        bool ersetzen) {
    // The folder is joined to the name as it stands, so it needs its trailing separator. An
    // existing file at that path is deleted and its name reused when ersetzen is set or the folder
    // is the temp folder, and only if no program holds it. Otherwise a numbered name is searched
    // for.
    const QString folder = ordner.isEmpty() ? RLWL.TEMP : ordner;
    const bool imTemp = folder == RLWL.TEMP;
    const bool darfLoeschen = ersetzen || imTemp;
    const QString pfad = folder + dateiName;
    const QFileInfo info(pfad);
    const QString name = info.fileName();
    const qsizetype punkt = name.lastIndexOf(u'.');
    const QString basis = punkt < 0 ? name : name.left(punkt);
    const QString endung = punkt < 0 ? QString() : name.mid(punkt);
    const QString pfadOrdner = Pfad_Mit_Trenner(info.path());

    if (!QFileInfo(info.path()).isDir())
        return {};

    auto ergebnis = [&](const QString &genommen) {
        return nurName ? QFileInfo(genommen).fileName() : genommen;
    };
    const auto loeschen = [](const QString &datei) {
        return !Datei_In_Benutzung(datei) && QFile::remove(datei);
    };
    if (!QFileInfo::exists(pfad))
        return ergebnis(pfad);
    if (darfLoeschen && loeschen(pfad))
        return ergebnis(pfad);

    QString aktuell = pfad;
    // The candidates are "report.pdf", then "report_1.pdf", "report_2.pdf" and so on. In the temp
    // folder a taken candidate that is free to delete is removed and reused; elsewhere the loop
    // stops at the first name that does not exist.
    for (int i = 1; QFileInfo::exists(aktuell); ++i) {
        if (imTemp && loeschen(aktuell))
            break;
        aktuell = pfadOrdner + basis + u'_' + QString::number(i) + endung;
    }
    return ergebnis(aktuell);
}

bool Datei_In_Benutzung(const QString &pfad) {
    const QFileInfo info(pfad);
    if (QFileInfo::exists(info.path() + QStringLiteral("/.~lock.") + info.fileName() + u'#'))
        return true;
    const int datei =
        ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened (missing, no permission) counts as not in use.
    if (datei < 0)
        return false;
    // A record lock (fcntl, as LibreOffice takes it) of another process, or a
    // whole-file lock (flock) of anyone.
    struct flock satz {};
    satz.l_type = F_WRLCK;
    satz.l_whence = SEEK_SET;
    // F_GETLK reports only a conflicting record lock of another process. Failing that, an
    // exclusive non-blocking flock is tried and released at once. Only EWOULDBLOCK counts as held;
    // any other flock error counts as free.
    bool belegt = ::fcntl(datei, F_GETLK, &satz) == 0 && satz.l_type != F_UNLCK;
    if (!belegt) {
        if (::flock(datei, LOCK_EX | LOCK_NB) == 0)
            ::flock(datei, LOCK_UN);
        else
            belegt = errno == EWOULDBLOCK;
    }
    ::close(datei);
    return belegt;
}

void Datei_Oeffnen(const QString &pfad, bool fehlerZeigen) {
    Setze_Cursor(1);
    QThread::msleep(50);
    const QString voll = QFileInfo(pfad).absoluteFilePath();
    QProcess oeffnen;
    oeffnen.setProgram(QStringLiteral("xdg-open"));
    oeffnen.setArguments({voll});
    oeffnen.setProcessEnvironment(Kind_Umgebung());
    // startDetached lets the viewer outlive this process. Success only means xdg-open started, so
    // the box appears only when xdg-open itself cannot run.
    if (!oeffnen.startDetached() && fehlerZeigen)
        zeigeBox(MeldungsArt::Hinweis,
                 QStringLiteral("Die Datei kann nicht geöffnet werden:\r\n") + voll);
    Setze_Cursor(-1);
}

QProcessEnvironment Kind_Umgebung() {
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // Every variable whose name begins with "PG" (case-sensitive) is removed.
    for (const QString &name : umgebung.keys())
        if (name.startsWith(QStringLiteral("PG")))
            umgebung.remove(name);
    return umgebung;
}

bool Ordner_Loeschen(const QString &pfad) {
    if (!darfRekursivLoeschen(pfad))
        return false;
    return QDir(pfad).removeRecursively();
}

QString Datei_Version() {
    return QStringLiteral(MEROVIN_VERSION);
}

QString Pfad_Mit_Trenner(const QString &pfad) {
    return pfad.endsWith(u'/') ? pfad : pfad + u'/';
}

bool Datei_Ersetzen(const QString &pfad, const QByteArray &inhalt, QString *fehler) {
    QSaveFile datei(pfad);
    // QSaveFile::commit() renames even when its own flush fails (a full disk):
    // the content is flushed first, and a failure never reaches the commit, so
    // the destructor drops the new file.
    if (datei.open(QIODevice::WriteOnly) && datei.write(inhalt) == inhalt.size() && datei.flush() &&
        datei.commit())
        return true;
    if (fehler)
        *fehler = datei.errorString();
    return false;
}

bool Text_Datei_Speichern(const QString &text, const QString &pfad, const QString &kodierung,
                          bool ueberschreiben) {
    QFile datei(pfad);
    // With ueberschreiben false, an existing file is left as it is and true is returned. With it,
    // a failed delete throws.
    if (ueberschreiben && datei.exists() && !datei.remove())
        throw MerovinFehler(datei.errorString());
    if (datei.exists())
        return true;

    const QString upper = kodierung.toUpper();
    const bool utf8 = upper == QStringLiteral("UTF") || upper == QStringLiteral("UTF8");
    QString inhalt;
    if (!text.isEmpty()) {
        QString normal = text;
        // "\r\n" must be replaced before the lone "\r"; the other order would turn each CR LF into
        // two line breaks.
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        // Dropping one final break keeps the join from adding an empty line. "a\n" gives "a\r\n",
        // while "a\n\n" keeps one blank line and gives "a\r\n\r\n". Empty text writes an empty
        // file.
        if (normal.endsWith(u'\n'))
            normal.chop(1);
        inhalt = normal.split(u'\n').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    // Only "UTF" and "UTF8" select UTF-8; "UTF-8" and every other name go through ansiKodieren.
    const QByteArray bytes = utf8 ? inhalt.toUtf8() : ansiKodieren(inhalt);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(bytes) != bytes.size())
        throw MerovinFehler(datei.errorString());
    datei.close();
    return QFileInfo::exists(pfad);
}

QString Datei_Speichern_Dialog(const QString &name, const QString &ordner) {
    if (dateiDialogHandler())
        return dateiDialogHandler()(name, ordner);
    // Without a handler, the dialog starts at name inside ordner and returns an empty text when
    // cancelled.
    const QString start = ordner.isEmpty() ? name : Pfad_Mit_Trenner(ordner) + name;
    return QFileDialog::getSaveFileName(nullptr, QString(), start);
}

QString Datei_Oeffnen_Dialog(const QString &filter) {
    if (dateiOeffnenHandler())
        return dateiOeffnenHandler()(filter);
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
}

void Text_In_Zwischenablage(const QString &text) {
    QApplication::clipboard()->setText(text);
}

BarSichtbarkeit Bool_To_BarVisible(bool sichtbar) {
    return sichtbar ? BarSichtbarkeit::ivAlways : BarSichtbarkeit::ivNever;
}

int VarToIntDef(const QVariant &wert, int vorgabe) {
    if (wert.isNull())
        return vorgabe;
    bool ok = false;
    // The value goes through its text, trimmed: " 42 " gives 42, while "4.5" or a double 4.5
    // throws.
    const int zahl = wert.toString().trimmed().toInt(&ok);
    if (!ok)
        throw MerovinFehler(
            QStringLiteral("'%1' ist kein gültiger Integerwert").arg(wert.toString()));
    return zahl;
}

QString Ohne_Randzeichen(const QString &text) {
    qsizetype anfang = 0, ende = text.size();
    // Only code units up to 32 (controls and space) are stripped, so a non-breaking space stays. A
    // text made only of such units gives an empty result.
    while (anfang < ende && text[anfang].unicode() <= 32)
        ++anfang;
    while (ende > anfang && text[ende - 1].unicode() <= 32)
        --ende;
    return text.mid(anfang, ende - anfang);
}
