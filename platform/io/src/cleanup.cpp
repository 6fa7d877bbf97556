#include "cleanup_p.h"

#include "vargo/io/staged_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace vargo::io {

namespace detail {

namespace {

// A slot is free, being filled, holding a live path, or being removed by a
// signal handler on another thread.
enum : int { Free = 0, Filling = 1, Live = 2, Removing = 3 };

struct Slot {
    std::atomic<int> state{Free};
    pid_t owner = 0; // a forked child that has not yet exec'd leaves it alone
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSlots = 64;
Slot g_slots[kSlots];

// Async-signal-safe: atomics, getpid() and unlink() only.
void removeAll()
{
    const pid_t self = ::getpid();
    for (Slot& s : g_slots) {
        int expected = Live;
        if (s.state.compare_exchange_strong(expected, Removing)) {
            if (s.owner == self)
                ::unlink(s.path);
            s.state.store(Live);
        }
    }
}

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

void onSignal(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    removeAll();
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] != sig)
            continue;
        const struct sigaction& prev = g_previous[i];
        if (prev.sa_flags & SA_SIGINFO) {
            if (prev.sa_sigaction)
                prev.sa_sigaction(sig, info, context);
        } else if (prev.sa_handler == SIG_DFL) {
            // The default action, as if this handler had not been there: the
            // signal is blocked until this handler returns, then it ends the
            // process.
            struct sigaction dfl { };
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            ::sigaction(sig, &dfl, nullptr);
            ::raise(sig);
        } else if (prev.sa_handler != SIG_IGN) {
            prev.sa_handler(sig);
        }
    }
    errno = savedErrno;
}

} // namespace

int registerTemp(const char* path)
{
    const size_t len = std::strlen(path);
    if (len >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = g_slots[i];
        int expected = Free;
        if (s.state.compare_exchange_strong(expected, Filling)) {
            std::memcpy(s.path, path, len + 1);
            s.owner = ::getpid();
            s.state.store(Live);
            return i;
        }
    }
    return -1;
}

void unregisterTemp(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    for (;;) {
        int expected = Live;
        if (g_slots[slot].state.compare_exchange_strong(expected, Free))
            return;
        std::this_thread::yield(); // a handler on another thread is removing it
    }
}

} // namespace detail

void installSignalCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < sizeof detail::kSignals / sizeof detail::kSignals[0]; ++i) {
            const int sig = detail::kSignals[i];
            struct sigaction prev { };
            if (::sigaction(sig, nullptr, &prev) != 0)
                continue;
            if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN)
                continue; // e.g. SIGHUP under nohup: it stays ignored
            detail::g_previous[i] = prev;
            struct sigaction act { };
            act.sa_sigaction = detail::onSignal;
            act.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&act.sa_mask);
            ::sigaction(sig, &act, nullptr);
        }
        // A write past the file-size limit fails with EFBIG instead of
        // ending the process; a handler someone installed is left alone.
        struct sigaction xfsz { };
        if (::sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && !(xfsz.sa_flags & SA_SIGINFO) && xfsz.sa_handler == SIG_DFL) {
            xfsz.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &xfsz, nullptr);
        }
        std::atexit(detail::removeAll);
    });
}

} // namespace vargo::io
