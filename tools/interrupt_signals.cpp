#include "tools/interrupt_signals.h"

#include <csignal>

#include "output/line_file.h"

namespace tavo::report {

namespace {

// Runs with the signal's action reset to the default (SA_RESETHAND) and the
// signal held back until it returns, so the raised signal then ends the
// process as if it had never been caught. Only async-signal-safe calls.
void OnInterrupt(int signal)
{
    RemoveUnfinishedSave();
    ::raise(signal);
}

} // namespace

void PrepareSignalsForSaving()
{
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue; // ignored by who started us (nohup, a background job): left so
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace tavo::report
