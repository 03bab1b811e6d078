#pragma once
// While an object of this class lives, the zlib streams begun on its thread
// compress at zlib's fastest level. The XLSX export packs its parts through
// minizip inside libxlsxwriter, which offers no level: at zlib's default the
// packing takes about a third of an export; the fastest level needs about a
// quarter of that time, and the file grows by about 40 %.
//
// It works through the program's own deflateInit2_, which takes the place of
// zlib's for every library of the process since each executable exports it
// (see CMakeLists.txt). Streams of other threads, and all streams outside
// such a span (the PDF writer's, Qt's), keep the level they ask for; where
// the program's definition is not reached, the export packs at the default.
class ZlibSchnell {
public:
    ZlibSchnell();
    ~ZlibSchnell();
    ZlibSchnell(const ZlibSchnell &) = delete;
    ZlibSchnell &operator=(const ZlibSchnell &) = delete;
};
