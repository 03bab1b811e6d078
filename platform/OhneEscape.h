#pragma once
// Dialogs that Escape cannot end: the start and login dialogs, which a
// stray Escape would otherwise turn into a program that quietly ends.

class QDialog;

// Escape reaching the dialog (also from its fields) does nothing; its close
// button and its own buttons still end it.
void Escape_Sperren(QDialog *dialog);
