#pragma once
// Answers and records every message box, question and file dialog of the
// system while it lives, so no test blocks on a modal box.

#include "core/Utils.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class MessageRecorder {
public:
    struct Message {
        MeldungsArt art;
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<Message> messages;
    // Answers to questions in order; once used up, every question is answered No.
    QList<bool> answers;
    // Paths the file-save dialog returns in order; empty when used up (cancel).
    QStringList savePaths;
    // What the file-save dialog was asked to propose, as folder and name.
    QList<QPair<QString, QString>> saveProposals;
    // Paths the file-open dialog returns in order; empty when used up (cancel).
    QStringList openPaths;
    // Texts the input queries return in order; nothing (cancel) when used up.
    QList<std::optional<QString>> inputs;
    // The input queries asked, as "title: prompt" with "(masked)" when masked.
    QStringList queries;

    QStringList texts() const;
    void clear() { messages.clear(); }

private:
    MeldungsHandler m_vorher;
    DateiDialogHandler m_dialogVorher;
    DateiOeffnenHandler m_oeffnenVorher;
    EingabeHandler m_eingabeVorher;
};
