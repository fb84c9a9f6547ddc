#include "os/signal_table.hpp"

#include <signal.h>

#include <array>
#include <string_view>

namespace os::internal {
namespace {

// The signals of POSIX, and those the systems add that have one meaning
// wherever they are defined: every signal glibc names, and those the BSDs
// and macOS name. Where two names share a number, the first listed is the
// one given: on Linux SIGPOLL is SIGIO, and glibc names it POLL. Other
// names of the same number (SIGIOT, SIGCLD) are left out.
constexpr std::array NAMED_SIGNALS = {
    NamedSignal{SIGHUP, "SIGHUP"},       NamedSignal{SIGINT, "SIGINT"},   NamedSignal{SIGQUIT, "SIGQUIT"},
    NamedSignal{SIGILL, "SIGILL"},       NamedSignal{SIGTRAP, "SIGTRAP"}, NamedSignal{SIGABRT, "SIGABRT"},
    NamedSignal{SIGBUS, "SIGBUS"},       NamedSignal{SIGFPE, "SIGFPE"},   NamedSignal{SIGKILL, "SIGKILL"},
    NamedSignal{SIGUSR1, "SIGUSR1"},     NamedSignal{SIGSEGV, "SIGSEGV"}, NamedSignal{SIGUSR2, "SIGUSR2"},
    NamedSignal{SIGPIPE, "SIGPIPE"},     NamedSignal{SIGALRM, "SIGALRM"}, NamedSignal{SIGTERM, "SIGTERM"},
    NamedSignal{SIGCHLD, "SIGCHLD"},     NamedSignal{SIGCONT, "SIGCONT"}, NamedSignal{SIGSTOP, "SIGSTOP"},
    NamedSignal{SIGTSTP, "SIGTSTP"},     NamedSignal{SIGTTIN, "SIGTTIN"}, NamedSignal{SIGTTOU, "SIGTTOU"},
    NamedSignal{SIGURG, "SIGURG"},       NamedSignal{SIGXCPU, "SIGXCPU"}, NamedSignal{SIGXFSZ, "SIGXFSZ"},
    NamedSignal{SIGVTALRM, "SIGVTALRM"}, NamedSignal{SIGPROF, "SIGPROF"}, NamedSignal{SIGSYS, "SIGSYS"},
#ifdef SIGWINCH
    NamedSignal{SIGWINCH, "SIGWINCH"},
#endif
#ifdef SIGEMT
    NamedSignal{SIGEMT, "SIGEMT"},
#endif
#ifdef SIGINFO
    NamedSignal{SIGINFO, "SIGINFO"},
#endif
#ifdef SIGPOLL
    NamedSignal{SIGPOLL, "SIGPOLL"},
#endif
#ifdef SIGIO
    NamedSignal{SIGIO, "SIGIO"},
#endif
#ifdef SIGSTKFLT
    NamedSignal{SIGSTKFLT, "SIGSTKFLT"},
#endif
#ifdef SIGPWR
    NamedSignal{SIGPWR, "SIGPWR"},
#endif
};

}  // namespace

std::span<const NamedSignal> named_signals() noexcept { return NAMED_SIGNALS; }

}  // namespace os::internal
