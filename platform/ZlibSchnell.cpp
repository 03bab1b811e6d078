#include "platform/ZlibSchnell.h"

#include <dlfcn.h>
#include <zlib.h>

namespace {

thread_local int t_schnell = 0; // ZlibSchnell objects alive on this thread

} // namespace

ZlibSchnell::ZlibSchnell() {
    ++t_schnell;
}

ZlibSchnell::~ZlibSchnell() {
    --t_schnell;
}

// Forwards to zlib's own entry, the next definition after the executable's.
extern "C" __attribute__((visibility("default"))) int
deflateInit2_(z_streamp strm, int level, int method, int windowBits, int memLevel, int strategy,
              const char *version, int stream_size) {
    using Init2 = int (*)(z_streamp, int, int, int, int, int, const char *, int);
    static const auto zlib = reinterpret_cast<Init2>(dlsym(RTLD_NEXT, "deflateInit2_"));
    if (!zlib)
        return Z_STREAM_ERROR;
    if (t_schnell > 0 && level != Z_NO_COMPRESSION)
        level = Z_BEST_SPEED;
    return zlib(strm, level, method, windowBits, memLevel, strategy, version, stream_size);
}
