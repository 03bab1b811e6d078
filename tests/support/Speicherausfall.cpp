/*
 * Replaces the global operator new so that allocations fail on demand. A live Speicherausfall sets
 * file-wide state, and ausfallen() reads that state on every allocation to decide whether to throw
 * std::bad_alloc. The destructor switches failures off again.
 */
#include "Speicherausfall.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

enum Zustand { Aus, Ueberall, Andere, HierNachAnderen };

std::atomic<int> g_zustand{Aus};
std::atomic<bool> g_andereDa{false};
std::size_t g_ab = 0;
std::thread::id g_hier;

bool ausfallen(std::size_t groesse) {
    const int zustand = g_zustand.load();
    // Blocks smaller than the threshold never fail and never count as another thread's allocation.
    // Example: with ab = 100, a 50-byte request on another thread leaves g_andereDa false.
    if (zustand == Aus || groesse < g_ab)
        return false;
    const bool hier = std::this_thread::get_id() == g_hier;
    // This flag is also set in the Ueberall and Andere states, where it changes nothing.
    if (!hier)
        g_andereDa = true;
    switch (zustand) {
    case Andere:
        return !hier;
    case HierNachAnderen:
        return hier && g_andereDa;
    default:
        return true;
    }
}

} // namespace

Speicherausfall::Speicherausfall(Wo wo, std::size_t ab) {
    g_ab = ab;
    g_hier = std::this_thread::get_id();
    g_andereDa = false;
    // The state is stored last, so the threshold, the thread and the flag are already in place
    // before the first allocation can fail.
    g_zustand = wo == Wo::Ueberall ? Ueberall : wo == Wo::Andere ? Andere : HierNachAnderen;
}

Speicherausfall::~Speicherausfall() {
    g_zustand = Aus;
}

void *operator new(std::size_t groesse) {
    if (ausfallen(groesse))
        throw std::bad_alloc();
    // A zero-byte request takes one byte, so it still gets a distinct non-null pointer.
    if (void *p = std::malloc(groesse ? groesse : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept {
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
