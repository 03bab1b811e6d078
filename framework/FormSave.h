#pragma once
// Per-user persistence of a form's visual arrangement in its layout file: the
// form's size and state, the sizes of its layout widgets, collapsible groups,
// tool bars, grid views (through GitterUtil), dock panels and the dock
// arrangement. Qt has no component list, so each form declares which of its
// widgets take part, in which order and as what.

#include <QList>

class QObject;
class QWidget;
class IniDatei;

enum class FormKomponentenArt {
    LayoutItem,     // any widget: its width and height
    LayoutGruppe,   // a group: sizes, and "Expanded" when it is a checkable QGroupBox
    LayoutControl,  // a layout container: sizes
    Leiste,         // a QToolBar: its position in the dock row
    Gitter,         // a Grid: each of its views
    DockingManager, // the QMainWindow that holds the dock panels
    DockPanel       // a QDockWidget: its size, and its name in the arrangement
};

struct FormKomponente {
    FormKomponentenArt art;
    QObject *objekt;
};
using FormKomponenten = QList<FormKomponente>;

// A component's Tag (the dynamic or declared property "Tag"); 0 when unset.
int Komponente_Tag(const QObject *objekt);

// Without an INI object the routines work on the user's file (RLWL.INI + form name + ".ini").
// Saving writes the file at its end; a file that cannot be written throws MerovinFehler.
void Form_SpeichereEinstellungen(QWidget *form, const FormKomponenten &komponenten,
                                 IniDatei *ini = nullptr);
void Form_SpeichereGroesse(QWidget *form, IniDatei &ini);
// Loading never fails: what cannot be read is left out and the design stays.
void Form_LadeEinstellungen(QWidget *form, const FormKomponenten &komponenten,
                            IniDatei *ini = nullptr);
void Form_LadeGroesse(QWidget *form, IniDatei &ini);
