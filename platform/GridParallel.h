#pragma once
// Work split over the machine's cores: reading a long result, deriving the
// grid's columns and collating their texts, shaping a report's texts; parts
// that share nothing they write.
//
// The windows' own code runs on the one UI thread; only these steps leave it,
// because a list of a million rows is read and summed (or a long report laid
// out) while the person waits, and the work is plain memory that the cores
// share out. A part may read what the calling thread holds still for the call
// (the query's result, the grid's row store, the columns, the report's bands)
// and write only what belongs to it alone (its block of rows, its own
// columns, its texts' slots): no widget, no database connection, no message
// box, and no Qt object of the caller's; what a part makes of Qt's reentrant
// classes stays its own and is dropped before it ends, unless it is plain
// data. A part that throws does not end the process: every part is
// joined, and the first part's exception in part order goes on to the caller,
// which reports it as any other failure.

#include <QtGlobal>
#include <functional>

// How many parts `arbeit` units are worth: one per `jeTeil` units, at least
// one, at most one per core.
int gridTeile(qint64 arbeit, qint64 jeTeil);
// Runs `tun` for 0 .. teile - 1, each on a thread of its own, the first on
// the calling thread; returns when all are done, throwing the exception of
// the first part that threw.
void gridParallel(int teile, const std::function<void(int)> &tun);
