#pragma once
// A disk that is full beyond a few bytes, for the process while it lives:
// every file that grows past `bytes` fails to write further (EFBIG), as on a
// full file system, and the signal the kernel sends for it is ignored.

#include <csignal>
#include <sys/resource.h>

class Dateigrenze {
public:
    explicit Dateigrenze(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_vorher);
        rlimit grenze = m_vorher;
        grenze.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &grenze);
    }
    ~Dateigrenze() {
        ::setrlimit(RLIMIT_FSIZE, &m_vorher);
        std::signal(SIGXFSZ, m_signal);
    }
    Dateigrenze(const Dateigrenze &) = delete;
    Dateigrenze &operator=(const Dateigrenze &) = delete;

private:
    rlimit m_vorher{};
    void (*m_signal)(int) = nullptr;
};
