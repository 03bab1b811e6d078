// A part of the grid's parallel work that throws, on the calling thread or
// on one of its own, as an event of the running program meets it: every
// part is joined, the process lives, and the error box names the failure.

#include "core/Anwendung.h"
#include "core/Fehler.h"
#include "platform/GridParallel.h"
#include "tests/support/MessageRecorder.h"

#include <QTimer>
#include <QtTest>
#include <atomic>
#include <new>

class TestGridParallel : public QObject {
    Q_OBJECT

    // Runs the parts from the event loop, where the program's work runs.
    static QStringList ausfuehren(int teile, const std::function<void(int)> &tun) {
        MessageRecorder boxen;
        QTimer::singleShot(0, [&] { gridParallel(teile, tun); });
        QTest::qWait(50);
        return boxen.texts();
    }

private slots:
    void teilWirft_data() {
        QTest::addColumn<int>("werfer");
        QTest::addColumn<bool>("speicher");
        QTest::addColumn<QString>("text");
        QTest::newRow("calling thread") << 0 << false << "Teil 0 scheitert";
        QTest::newRow("second thread") << 1 << false << "Teil 1 scheitert";
        QTest::newRow("last thread, out of memory") << 3 << true << "std::bad_alloc";
    }
    void teilWirft() {
        QFETCH(int, werfer);
        QFETCH(bool, speicher);
        QFETCH(QString, text);
        std::atomic<int> fertig{0};
        const QStringList boxen = ausfuehren(4, [&](int teil) {
            if (teil == werfer) {
                if (speicher)
                    throw std::bad_alloc();
                throw MerovinFehler(QStringLiteral("Teil %1 scheitert").arg(teil));
            }
            QThread::msleep(20); // still running when the other part throws
            ++fertig;
        });
        QCOMPARE(boxen, QStringList{text});
        QCOMPARE(fertig.load(), 3);
    }

    void ersterFehlerZaehlt() {
        const QStringList boxen = ausfuehren(3, [](int teil) {
            if (teil > 0)
                throw MerovinFehler(QStringLiteral("Teil %1 scheitert").arg(teil));
        });
        QCOMPARE(boxen, QStringList{"Teil 1 scheitert"});
    }

    void ohneFehlerAlleTeile() {
        std::vector<int> gelaufen(5, 0);
        QVERIFY(ausfuehren(5, [&](int teil) { ++gelaufen[size_t(teil)]; }).isEmpty());
        QCOMPARE(gelaufen, std::vector<int>(5, 1));
    }
};

int main(int argc, char *argv[]) {
    TAnwendung app(argc, argv);
    TestGridParallel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gridparallel.moc"
