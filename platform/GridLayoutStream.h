#pragma once
// The stored layout of a grid view: a versioned binary stream keyed by column
// name, so a column the view no longer has is ignored and a column the stream
// lacks keeps its design. Filter and summaries are included only on request.

#include <QByteArray>

class GridView;

namespace GridLayoutStream {

QByteArray speichern(const GridView &view, bool mitFilter, bool mitSummen);
// Applies a stream; false, with nothing changed, when it is not a readable layout.
bool laden(GridView &view, const QByteArray &stream, bool mitFilter, bool mitSummen);

} // namespace GridLayoutStream
