/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the main run loop through a pipe: the handler
 * sets a flag and writes one byte, and a detached thread reads bytes and dispatches onRequest for
 * each one.
 */
#include "QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "Dispatch.h"
#include "Log.h"

namespace foundation::QuitSignals {

namespace {

std::atomic<bool> gRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
int gPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
    // errno is saved and restored so the interrupted code sees its own value after the write.
    const int saved = errno;
    gRequested.store(true);
    const char byte = 1;
    // Non-blocking: a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void install(std::function<void()> onRequest) {
    // An open pipe means install already ran.
    if (gPipe[0] >= 0) return;
    if (::pipe2(gPipe, O_CLOEXEC) != 0) {
        log("the program cannot watch for the signals that end it (no pipe); they end it at once");
        return;
    }
    ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
    if (!onRequest) onRequest = [] {};
    // Not a foundation::Thread: it waits for the whole run and is no work of the app's.
    std::thread([onRequest = std::move(onRequest)] {
        for (;;) {
            char byte;
            const ssize_t n = ::read(gPipe[0], &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            // End of file or a real read error ends the thread.
            if (n <= 0) return;
            dispatchMain(onRequest);
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // All three signals are blocked while the handler runs, so it never interrupts itself.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
    // System calls interrupted elsewhere are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool requested() { return gRequested.load(); }

}  // namespace foundation::QuitSignals
