#include "platform/GridParallel.h"

#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

int gridTeile(qint64 arbeit, qint64 jeTeil) {
    return int(std::clamp<qint64>(arbeit / std::max<qint64>(jeTeil, 1), 1,
                                  std::max(QThread::idealThreadCount(), 1)));
}

void gridParallel(int teile, const std::function<void(int)> &tun) {
    std::vector<std::thread> helfer;
    for (int i = 1; i < teile; ++i)
        helfer.emplace_back(tun, i);
    if (teile > 0)
        tun(0);
    for (std::thread &t : helfer)
        t.join();
}
