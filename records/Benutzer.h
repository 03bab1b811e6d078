#pragma once
// The user list: every user, new and open; users are not deleted. The list
// keeps its own user editor for as long as it lives.

#include "records/Stammliste.h"

#include <QPointer>

class TForm_Benutzer_Modal;

class TForm_Benutzer : public TForm_Stammliste {
    Q_OBJECT
public:
    explicit TForm_Benutzer(QWidget *parent = nullptr);
    ~TForm_Benutzer() override;

    void Detail_Oeffnen(int schluessel) override;
    // The editor kept by the list, or none before the first opening.
    TForm_Benutzer_Modal *Editor() const;

private:
    QPointer<TForm_Benutzer_Modal> m_editor;
};
