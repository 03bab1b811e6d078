/*
 * Stands in for xdg-email and xdg-open with a shell script placed in a bin folder that is put
 * first on PATH. Each run copies its attachments to read1..readN and saves its environment. It
 * then writes its arguments NUL-separated and renames them into place, so the args file marks a
 * finished call. An optional delay runs a sleep whose PID is saved, and the exit code comes from
 * an environment variable. The accessors read back these files, and reset() deletes them between
 * calls.
 */
#include "tests/support/XdgEmailRecorder.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace {

// Attachments are read before the arguments are written, so a written
// argument file means the call is complete.
const char Skript[] = R"(#!/bin/sh
rec="$(dirname "$0")/.."
n=0
prev=
for a in "$@"; do
    if [ "$prev" = "--attach" ]; then
        n=$((n + 1))
        cat -- "$a" > "$rec/read$n" || exit 5
    fi
    prev=$a
done
env > "$rec/env"
printf '%s\0' "$@" > "$rec/args.part" && mv "$rec/args.part" "$rec/args"
if [ "${XDG_EMAIL_STAND_IN_DELAY:-0}" -gt 0 ]; then
    sleep "$XDG_EMAIL_STAND_IN_DELAY" &
    echo $! > "$rec/sleeper"
    wait
fi
exit "${XDG_EMAIL_STAND_IN_EXIT:-0}"
)";

// A missing file and an unreadable file both give an empty array.
QByteArray lesen(const QString &pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

} // namespace

XdgEmailRecorder::XdgEmailRecorder() : m_path(qgetenv("PATH")) {
    QDir().mkpath(m_dir.filePath("bin"));
    for (const char *name : {"bin/xdg-email", "bin/xdg-open"}) {
        QFile skript(m_dir.filePath(name));
        if (skript.open(QIODevice::WriteOnly)) {
            skript.write(Skript);
            skript.close();
            skript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")) + ':' + m_path);
    // Inherited mailer, browser and display settings and earlier control values are cleared, so
    // each recorder starts from the defaults and none of them reach the script.
    for (const char *name :
         {"MAILER", "BROWSER", "DISPLAY", "XDG_EMAIL_STAND_IN_EXIT", "XDG_EMAIL_STAND_IN_DELAY"})
        qunsetenv(name);
}

XdgEmailRecorder::~XdgEmailRecorder() {
    // Ends a sleep still running from setDelay, so it does not outlive the test. A missing or
    // empty sleeper file reads as 0 and is skipped.
    const int schlaefer = lesen(m_dir.filePath("sleeper")).trimmed().toInt();
    if (schlaefer > 0)
        ::kill(schlaefer, SIGTERM);
    qputenv("PATH", m_path);
    qunsetenv("XDG_EMAIL_STAND_IN_EXIT");
    qunsetenv("XDG_EMAIL_STAND_IN_DELAY");
}

void XdgEmailRecorder::setExitCode(int code) {
    qputenv("XDG_EMAIL_STAND_IN_EXIT", QByteArray::number(code));
}

void XdgEmailRecorder::setDelay(int seconds) {
    qputenv("XDG_EMAIL_STAND_IN_DELAY", QByteArray::number(seconds));
}

void XdgEmailRecorder::removeFromPath() {
    QFile::remove(m_dir.filePath("bin/xdg-email"));
    QFile::remove(m_dir.filePath("bin/xdg-open"));
    // With the scripts deleted and PATH holding only their folder, neither command is found at
    // all.
    qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")));
}

bool XdgEmailRecorder::called() const {
    // The script creates args only by renaming it after all the other files are written, so its
    // presence means a complete call.
    return QFile::exists(m_dir.filePath("args"));
}

QStringList XdgEmailRecorder::arguments() const {
    QStringList argumente;
    const QList<QByteArray> teile = lesen(m_dir.filePath("args")).split('\0');
    // Example: "a\0b\0" splits into "a", "b" and an empty last piece. Only the first two are kept.
    for (qsizetype i = 0; i + 1 < teile.size(); ++i) // the last NUL ends the list
        argumente << QString::fromUtf8(teile[i]);
    return argumente;
}

QStringList XdgEmailRecorder::environment() const {
    return QString::fromUtf8(lesen(m_dir.filePath("env"))).split(u'\n', Qt::SkipEmptyParts);
}

QStringList XdgEmailRecorder::attachmentPaths() const {
    QStringList pfade;
    const QStringList argumente = arguments();
    // Takes the value after each "--attach". A trailing "--attach" with nothing after it is
    // ignored.
    for (qsizetype i = 0; i + 1 < argumente.size(); ++i)
        if (argumente[i] == QStringLiteral("--attach"))
            pfade << argumente[i + 1];
    return pfade;
}

QList<QByteArray> XdgEmailRecorder::attachmentsRead() const {
    QList<QByteArray> gelesen;
    // Copies are numbered from 1 in the order the paths appear. A missing copy gives an empty
    // array.
    for (qsizetype n = 1; n <= attachmentPaths().size(); ++n)
        gelesen << lesen(m_dir.filePath(QStringLiteral("read%1").arg(n)));
    return gelesen;
}

void XdgEmailRecorder::reset() {
    // Only files in the top folder are removed. The bin folder and its scripts stay, so the
    // recorder can be used again.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}
