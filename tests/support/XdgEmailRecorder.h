#pragma once
// A recording xdg-email (and xdg-open) first on PATH while it lives. The stand-in writes its
// arguments into a file, copies every attachment at the moment it is called
// (as a mail client reads it), then waits and exits as told. MAILER, BROWSER
// and DISPLAY are cleared, so nothing reaches a real mail client.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

class XdgEmailRecorder {
public:
    XdgEmailRecorder();
    ~XdgEmailRecorder(); // restores PATH and ends a stand-in that still waits
    XdgEmailRecorder(const XdgEmailRecorder &) = delete;
    XdgEmailRecorder &operator=(const XdgEmailRecorder &) = delete;

    void setExitCode(int code);
    // Seconds the stand-in waits before it exits.
    void setDelay(int seconds);
    // Leaves no xdg-email at all on PATH.
    void removeFromPath();

    bool called() const;
    QStringList arguments() const;
    // The files behind the --attach arguments, as read when the stand-in ran.
    QList<QByteArray> attachmentsRead() const;
    QStringList attachmentPaths() const;
    // The stand-in's environment, one "NAME=value" a line.
    QStringList environment() const;
    // Forgets the last call.
    void reset();

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};
