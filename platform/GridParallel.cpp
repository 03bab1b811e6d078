#include "platform/GridParallel.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

int gridTeile(qint64 arbeit, qint64 jeTeil) {
    return int(std::clamp<qint64>(arbeit / std::max<qint64>(jeTeil, 1), 1,
                                  std::max(QThread::idealThreadCount(), 1)));
}

void gridParallel(int teile, const std::function<void(int)> &tun) {
    if (teile <= 0)
        return;
    // An exception may leave no thread: each part keeps its own for the caller.
    std::vector<std::exception_ptr> fehler(static_cast<size_t>(teile));
    const auto teil = [&](int i) noexcept {
        try {
            tun(i);
        } catch (...) {
            fehler[size_t(i)] = std::current_exception();
        }
    };
    {
        // Joined as they go out of scope, also when a thread cannot be started.
        std::vector<std::jthread> helfer;
        helfer.reserve(size_t(teile - 1));
        for (int i = 1; i < teile; ++i)
            helfer.emplace_back(teil, i);
        teil(0);
    }
    for (const std::exception_ptr &f : fehler)
        if (f)
            std::rethrow_exception(f);
}
