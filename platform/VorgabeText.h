#pragma once
// A prefilled text that a person is expected to replace, such as the name a
// new record starts with: while the field still holds it, the field selects
// it whenever it gets the focus, so that typing replaces it.

class QWidget;

// Takes the field's present text as the prefilled one (QLineEdit or
// QPlainTextEdit); `vorgabe` false ends that, for a field showing stored data.
void Vorgabe_Merken(QWidget *feld, bool vorgabe);
