/*
 * Routes every message box, question, save dialog, open dialog and input query to queued test
 * answers, and records what was shown. The constructor installs the four handlers and keeps the
 * ones it replaced. The destructor puts those back, so recorders can nest. Each handler consumes
 * its queue from the front and falls back to a cancel-like answer once the queue is empty.
 */
#include "tests/support/MessageRecorder.h"

MessageRecorder::MessageRecorder() {
    m_vorher = Setze_Meldungs_Handler([this](MeldungsArt art, const QString &text) {
        messages << Message{art, text};
        // Only the two question kinds take an answer from the queue; every other kind is
        // acknowledged with true.
        if (art != MeldungsArt::Frage && art != MeldungsArt::FrageWarnung)
            return true;
        return answers.isEmpty() ? false : answers.takeFirst();
    });
    m_dialogVorher = Setze_Datei_Dialog_Handler([this](const QString &name, const QString &ordner) {
        saveProposals.append({ordner, name});
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    });
    m_oeffnenVorher = Setze_Datei_Oeffnen_Handler([this](const QString &) {
        return openPaths.isEmpty() ? QString() : openPaths.takeFirst();
    });
    m_eingabeVorher = Setze_Eingabe_Handler(
        [this](const QString &titel, const QString &aufforderung, bool verdeckt) {
            // Example: title "Login", prompt "Password", masked gives "Login: Password (masked)".
            queries << titel + QStringLiteral(": ") + aufforderung +
                           (verdeckt ? QStringLiteral(" (masked)") : QString());
            return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
        });
}

MessageRecorder::~MessageRecorder() {
    Setze_Meldungs_Handler(std::move(m_vorher));
    Setze_Datei_Dialog_Handler(std::move(m_dialogVorher));
    Setze_Datei_Oeffnen_Handler(std::move(m_oeffnenVorher));
    Setze_Eingabe_Handler(std::move(m_eingabeVorher));
}

// Gives the texts of all recorded messages in the order they came, without their kinds.
QStringList MessageRecorder::texts() const {
    QStringList ergebnis;
    for (const Message &m : messages)
        ergebnis << m.text;
    return ergebnis;
}
