#pragma once
// Names for the accessibility tree. A control that shows no caption of its own
// (an icon-only button, a field without a label) is known by what a person
// reads at it: its hint, else a field's placeholder text.

class QWidget;

// Names every such control of the window that has no name yet and follows
// later changes of its hint. The window's own widgets must exist already.
void Zugang_Benennen(QWidget *fenster);

// Hints that show: every menu of the window shows its entries' hints as
// tooltips, and every hint of an action or control is also its status tip,
// which the status bar of the enclosing main window shows while the pointer
// rests on it. Follows later changes of the hints.
void Hinweise_Zeigen(QWidget *fenster);

// Makes the tab bar of a tabbed QMdiArea reachable: Qt's own interface of the
// area lists its sub-windows only. Takes effect for areas created afterwards.
void Zugang_MdiTabs_Einrichten();
