#pragma once

#include <QApplication>

// The application object: no exception may cross the event loop, so one
// handler shows it in the error box and the program goes on.
class TAnwendung : public QApplication {
public:
    // Qt's own texts come in German from the start.
    TAnwendung(int &argc, char **argv);
    // Installs Qt's German translation (standard buttons, context menus, dock
    // panels, print preview); false when Qt's translations are not installed.
    static bool Qt_Deutsch_Laden();
    // Before the application object: names the system's zone file when TZ is
    // unset, so that the C library stops checking that file on every local
    // time conversion (Qt converts each timestamp of a list to local time).
    static void Zeitzone_Festlegen();
    bool notify(QObject *empfaenger, QEvent *ereignis) override;
};
