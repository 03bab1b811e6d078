#pragma once
// The start dialog: its timer runs the start sequence once.

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;

class TForm_MerovinStartModal : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MerovinStartModal(QWidget *parent = nullptr);

    QProgressBar *PBar_Label;
    QLabel *Label_MRV;
    QLabel *Label_Version;
    QTimer Timer_Start;

    // True when the user left the login without logging in: the start failed
    // on purpose, not by an error.
    bool Anmeldung_Abgebrochen() const { return m_anmeldungAbgebrochen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Setze_Fortschritt(int position, const QString &text);
    void Timer_StartTimer();
    bool schrittVerbinden();
    bool schrittStruktur();
    bool schrittVersion();
    bool schrittLookup();
    bool schrittAnmeldung();

    bool m_anmeldungAbgebrochen = false;
};
