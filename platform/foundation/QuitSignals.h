#pragma once

// The signals that ask the program to end: SIGTERM (the desktop logging out,
// a service manager stopping it), SIGINT (Ctrl-C in its terminal) and SIGHUP
// (its terminal closed). Once installed, they end the program the way closing
// its window does, so that the app hears it will terminate and what it holds
// is saved. A signal handler may do next to nothing safely: it notes the
// request and writes a byte to a pipe; a thread of its own reads the byte and
// hands the request to the main run loop, waking it wherever it sleeps.

#include <functional>

namespace foundation::QuitSignals {

// Installs the handlers, once, for the program (tests do not): onRequest then
// runs on the main run loop at each of these signals.
void install(std::function<void()> onRequest);
// Whether one of the signals has come since install().
bool requested();

}  // namespace foundation::QuitSignals
