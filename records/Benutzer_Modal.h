#pragma once
// The user editor, kept by the user list: name, active flag, login name and
// the password, of which only the digest is stored.

#include "framework/Modal_Form_Satz.h"

class QCheckBox;

class TForm_Benutzer_Modal : public TForm_Modal_Satz {
    Q_OBJECT
public:
    explicit TForm_Benutzer_Modal(QWidget *parent = nullptr);

    // Asks for the new password twice, masked; equal entries set its digest.
    void ButtonEdit_PassPropertiesButtonClick();

    QLineEdit *Edit_Name, *Edit_Vorname, *Edit_Anmeldung, *ButtonEdit_Pass;
    QCheckBox *cb_Aktiv;
    QGroupBox *LG_Anmeldung;
    QAction *ButtonEdit_Pass_Knopf;

protected:
    // Stores the login name trimmed and refuses one that another active user logs
    // in with; refuses to deactivate the last active user and asks before a user
    // deactivates itself.
    void Satz_Pruefen() override;
    // Counts the other active users again under a lock before a deactivation is written.
    void Satz_Vor_Schreiben() override;
    // A saved user shows in every user lookup at once.
    void Satz_Geschlossen() override;

private:
    bool Wird_Deaktiviert() const;
    void Letzten_Aktiven_Pruefen();
    // Refuses a login name that another active user logs in with.
    void Anmeldung_Pruefen(const QString &anmeldung);
};
