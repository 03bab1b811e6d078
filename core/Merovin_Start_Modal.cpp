/*
 * Runs the program's start sequence inside a frameless, always-on-top dialog. One second after the
 * dialog is shown, a single-shot timer connects to the server, aligns the structure, checks the
 * version, builds the lookup module and opens the login. Most steps put their text and position on
 * the progress bar through Setze_Fortschritt. That call first waits out the time the previous text
 * must stand, so short steps stay readable; development mode never waits. The outcome goes to
 * ApplicationTag (1 on success, -1 on failure) and to the dialog result, and a failure frees both
 * data modules again.
 */
#include "core/Merovin_Start_Modal.h"

#include "core/Data_Global.h"
#include "core/Data_Lookup.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "core/LogIn.h"
#include "core/Start_Close.h"
#include "core/Struktur.h"
#include "core/Utils.h"
#include "platform/OhneEscape.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <exception>

namespace {

// Runs one step; an unexpected error counts as a failed step and shows its message.
template <typename Schritt> bool versuche(Schritt schritt, const QString &fehlerText = {}) {
    // Only std::exception is caught; a given fehlerText replaces the exception's own text in the
    // box.
    try {
        return schritt();
    } catch (const std::exception &fehler) {
        Meldung_Fehler(fehlerText.isEmpty() ? Fehler_Text(fehler) : fehlerText);
    }
    return false;
}

} // namespace

TForm_MerovinStartModal::TForm_MerovinStartModal(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The pause of its creation runs while the dialog is being built.
    m_frist = QDeadlineTimer(RGlobal.DevelopmentMode ? 0 : StandZeit, Qt::PreciseTimer);
    setObjectName(QStringLiteral("Form_MerovinStartModal"));
    setWindowTitle(QStringLiteral("Merovin")); // no border shows it; it names the window
    setFixedSize(307, 94);
    setAutoFillBackground(true);
    QPalette farbe = palette();
    farbe.setColor(QPalette::Window, QColor(135, 206, 235)); // sky blue
    setPalette(farbe);
    Escape_Sperren(this); // the sequence runs to its end

    Label_MRV = new QLabel(QStringLiteral("Merovin"), this);
    Label_MRV->setGeometry(0, 0, 307, 38);
    Label_MRV->setAlignment(Qt::AlignCenter);
    Label_MRV->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont schrift(QStringLiteral("Liberation Sans"));
    schrift.setPixelSize(27);
    schrift.setBold(true);
    Label_MRV->setFont(schrift);

    PBar_Label = new QProgressBar(this);
    PBar_Label->setGeometry(8, 44, 281, 21);
    PBar_Label->setRange(0, 100);
    PBar_Label->setTextVisible(true);
    PBar_Label->setAlignment(Qt::AlignCenter);
    PBar_Label->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid grey; background: white; color: black; }"
                       "QProgressBar::chunk { background-color: rgb(40, 211, 0); }"));

    // Kept outside the visible area, as the version is only for the record.
    Label_Version = new QLabel(this);
    Label_Version->setGeometry(0, 120, 100, 16);

    Timer_Start.setSingleShot(true);
    // A coarse timer may fire up to 5 % off its interval.
    Timer_Start.setTimerType(Qt::PreciseTimer);
    // showEvent starts the timer, so the sequence begins one second after the dialog appears.
    Timer_Start.setInterval(1000);
    connect(&Timer_Start, &QTimer::timeout, this, &TForm_MerovinStartModal::Timer_StartTimer);

    Label_Version->setText(RGlobal.Version);
    Schritt_Zeigen(1, QStringLiteral("Starten"));
}

TForm_MerovinStartModal::~TForm_MerovinStartModal() = default;

void TForm_MerovinStartModal::showEvent(QShowEvent *event) {
    // Waits out the rest of the StandZeit pause that the constructor began, before the dialog is
    // painted.
    Abwarten();
    QDialog::showEvent(event);
    Timer_Start.start();
}

// Example: Setze_Fortschritt(25, …) after the first step sleeps until that step's text has stood
// 500 ms, then arms a new 250 ms deadline.
void TForm_MerovinStartModal::Setze_Fortschritt(int position, const QString &text, int stehen) {
    Abwarten();
    Schritt_Zeigen(position, text);
    // No event loop runs between steps, so the bar is painted at once rather than scheduled.
    repaint();
    if (!RGlobal.DevelopmentMode)
        m_frist = QDeadlineTimer(stehen, Qt::PreciseTimer);
}

void TForm_MerovinStartModal::Schritt_Zeigen(int position, const QString &text) {
    PBar_Label->setValue(position);
    PBar_Label->setFormat(text);
    PBar_Label->setAccessibleName(text);
}

void TForm_MerovinStartModal::Abwarten() {
    const qint64 rest = m_frist.remainingTime();
    if (rest > 0)
        QThread::msleep(static_cast<unsigned long>(rest));
    // A default QDeadlineTimer is already expired, so another call without a new deadline does not
    // wait.
    m_frist = QDeadlineTimer();
}

void TForm_MerovinStartModal::Timer_StartTimer() {
    Setze_Cursor(1);
    Timer_Start.stop();
    // Set before the steps, because schrittVerbinden reads it back after creating DM_Global.
    ApplicationTag = 1;

    Setze_Fortschritt(1, QStringLiteral("Starten"), 2 * StandZeit);
    // Each && skips the later steps once one has failed.
    bool ok = versuche(Programm_Start);
    ok = ok && schrittVerbinden();
    ok = ok && schrittStruktur();
    // The call stands before &&, so the version check and the version label run even after an
    // earlier failure.
    ok = schrittVersion() && ok;
    Label_Version->setText(RGlobal.Version);
    ok = ok && schrittLookup();
    ok = ok && schrittAnmeldung();

    if (ok) {
        ApplicationTag = 1;
    } else {
        // On failure both data modules are freed and their pointers cleared; main reads
        // ApplicationTag -1.
        delete DM_Lookup;
        DM_Lookup = nullptr;
        delete DM_Global;
        DM_Global = nullptr;
        ApplicationTag = -1;
    }
    Setze_Cursor(-1);
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool TForm_MerovinStartModal::schrittVerbinden() {
    Setze_Fortschritt(25, QStringLiteral("Server verbinden"));
    return versuche(
        [] {
            // The step counts as failed when ApplicationTag is no longer 1 after the data module
            // has been made.
            DM_Global = new TDM_Global(qApp);
            return ApplicationTag == 1;
        },
        QStringLiteral("Fehler beim Generieren vom Data-Modul: DM_Global!"));
}

bool TForm_MerovinStartModal::schrittStruktur() {
    Setze_Fortschritt(35, QStringLiteral("Strukturabgleich"));
    StrukturWarten warten;
    // Keeps position 35 and only changes the text; it too waits out the current text first.
    warten.anzeigen = [this] {
        Setze_Fortschritt(35,
                          QStringLiteral("Ein anderer Arbeitsplatz aktualisiert die Datenbank …"));
    };
    return versuche([&warten] { return Struktur_Abgleich(false, warten); });
}

bool TForm_MerovinStartModal::schrittVersion() {
    return versuche([] {
        const QString meldung = Versions_Meldung(RGlobal.Version, RGlobal.Version_DB);
        if (meldung.isEmpty())
            return true;
        Meldung_Fehler(meldung);
        return false;
    });
}

bool TForm_MerovinStartModal::schrittLookup() {
    Setze_Fortschritt(50, QStringLiteral("LookUp"));
    return versuche(
        [this] {
            DM_Lookup = new TDM_Lookup(qApp);
            Setze_Fortschritt(75, QStringLiteral("DropDowns füllen"));
            // Runs while the 75 % text stands, so its time counts toward that text's pause.
            if (Vorbereitung)
                Vorbereitung();
            return true;
        },
        QStringLiteral("Fehler beim Generieren vom Data-Modul: DM_Lookup!"));
}

bool TForm_MerovinStartModal::schrittAnmeldung() {
    Setze_Fortschritt(90, QStringLiteral("Anmeldung"));
    return versuche(
        [this] {
            m_anmeldung = std::make_unique<TForm_LogIn>();
            // Its window is made while the step's text stands; showing it only maps it.
            m_anmeldung->ensurePolished();
            m_anmeldung->winId();
            // Waits out the 90 % text, then hides this dialog so only the login shows while exec
            // blocks.
            Abwarten();
            hide();
            m_anmeldungAbgebrochen = m_anmeldung->exec() != QDialog::Accepted;
            return !m_anmeldungAbgebrochen;
        },
        QStringLiteral("Fehler beim Generieren vom Modul: LogIn!"));
}
