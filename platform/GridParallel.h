#pragma once
// Work of the grid split over the machine's cores: reading a long result and
// deriving its columns, parts that share nothing they write.

#include <QtGlobal>
#include <functional>

// How many parts `arbeit` units are worth: one per `jeTeil` units, at least
// one, at most one per core.
int gridTeile(qint64 arbeit, qint64 jeTeil);
// Runs `tun` for 0 .. teile - 1, each on a thread of its own, the first on
// the calling thread; returns when all are done.
void gridParallel(int teile, const std::function<void(int)> &tun);
