#pragma once

#include <QApplication>

// The application object: no exception may cross the event loop, so one
// handler shows it in the error box and the program goes on.
class TAnwendung : public QApplication {
public:
    TAnwendung(int &argc, char **argv) : QApplication(argc, argv) {}
    // Before the application object: names the system's zone file when TZ is
    // unset, so that the C library stops checking that file on every local
    // time conversion (Qt converts each timestamp of a list to local time).
    static void Zeitzone_Festlegen();
    bool notify(QObject *empfaenger, QEvent *ereignis) override;
};
