#pragma once

#include <QApplication>

// The application object: no exception may cross the event loop, so one
// handler shows it in the error box and the program goes on.
class TAnwendung : public QApplication {
public:
    TAnwendung(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *empfaenger, QEvent *ereignis) override;
};
