#pragma once
// The start dialog: its timer runs the start sequence once.

#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class TForm_LogIn;

class TForm_MerovinStartModal : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MerovinStartModal(QWidget *parent = nullptr);
    ~TForm_MerovinStartModal() override;

    QProgressBar *PBar_Label;
    QLabel *Label_MRV;
    QLabel *Label_Version;
    QTimer Timer_Start;
    // Work the login does not depend on, done while the display-only step
    // "DropDowns füllen" stands.
    std::function<void()> Vorbereitung;

    // True when the user left the login without logging in: the start failed
    // on purpose, not by an error.
    bool Anmeldung_Abgebrochen() const { return m_anmeldungAbgebrochen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows one step. Its work runs while its text stands: the next step's text
    // (or the login) first waits until this one has stood `stehen` ms, outside
    // development mode.
    void Setze_Fortschritt(int position, const QString &text, int stehen = StandZeit);
    void Schritt_Zeigen(int position, const QString &text);
    // Waits for what is left of the shown step's time.
    void Abwarten();
    void Timer_StartTimer();
    bool schrittVerbinden();
    bool schrittStruktur();
    bool schrittVersion();
    bool schrittLookup();
    bool schrittAnmeldung();

    static constexpr int StandZeit = 250;
    QDeadlineTimer m_frist;
    // Freed with this dialog, not at the end of the login: freeing it there
    // would delay the main window.
    std::unique_ptr<TForm_LogIn> m_anmeldung;
    bool m_anmeldungAbgebrochen = false;
};
