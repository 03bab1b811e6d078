#pragma once
// Stored documents: each produced PDF is kept in table Dokumente, one per
// document row of Auftrag and kind ("Q" quote, "A" order, "R" invoice), and
// written back into the per-user TEMP folder to be opened or mailed.

#include <QChar>
#include <QString>

// Stores the file `datei` as the document of (`art`, `lfdnr`) under `name`,
// replacing an earlier one. False when the file does not exist (nothing is
// stored); throws MerovinFehler when it cannot be read or is empty, or when the
// row cannot be written (nothing is changed then).
bool Dokument_Import(QChar art, int lfdnr, const QString &name, const QString &datei);

// Writes the stored document of (`art`, `lfdnr`) into TEMP under its stored
// file name and returns the full path; with `oeffnen` the file is also opened
// with the desktop. Empty when there is no document (no row, several rows, no
// bytes) or when it cannot be written (shown in an error box).
QString Dokument_Export(QChar art, int lfdnr, bool oeffnen);

// Opens the mail client's composer for the document of kind `art` with key
// `lfdnr`: the document's mail address, the subject of its kind and number,
// no text, and its stored PDF attached when there is one. True when the client
// took the mail; a refusal is shown in a warning box with the mail system's
// text.
bool Beleg_Mail_Senden(QChar art, int lfdnr);
