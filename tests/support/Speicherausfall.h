#pragma once
// Memory that runs out while the object lives: blocks of at least `ab` bytes
// taken through operator new (the standard library's, Qt's objects and hash
// tables; Qt's strings and lists take theirs from malloc) throw
// std::bad_alloc on the threads chosen, as on a machine without free memory.
// Linking this unit replaces the program's operator new.

#include <cstddef>

class Speicherausfall {
public:
    enum class Wo {
        Ueberall,
        Andere,          // on every thread but the one that made the object
        HierNachAnderen, // on the making thread, once another thread has taken a block
    };
    explicit Speicherausfall(Wo wo, std::size_t ab = 0);
    ~Speicherausfall();
    Speicherausfall(const Speicherausfall &) = delete;
    Speicherausfall &operator=(const Speicherausfall &) = delete;
};
