// kelanbus: the bus-rider app of 柯岚, run as the phone would run it: launch,
// become active, show the window; without a display, run headless with a
// scripted sequence and screenshots.

#include <iostream>

#include "Program.h"
#include "display/SdlWindow.h"
#include "foundation/Clock.h"
#include "foundation/QuitSignals.h"
#include "foundation/RunLoop.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "kelanbus: " << error << "\n" << usage();
        return 2;
    }
    if (options->help) {
        std::cout << usage();
        return 0;
    }
    if (options->printStore) return Program::printStore(options->root, std::cout, std::cerr);

    foundation::RunLoop::setMainThread();
    // The desktop logging out, Ctrl-C or a closed terminal end the app as
    // closing its window does (headless, the loop below notices them).
    foundation::QuitSignals::install([] { display::SdlWindow::close(); });
    Program program(*options);
    program.start();

    if (!options->headless && !foundation::QuitSignals::requested()) {
        bool quit = false;
        const int status = display::SdlWindow::run(program.app()->window, [&] { quit = true; });
        if (status == 0) {
            program.end();
            return 0;
        }
        std::cerr << "kelanbus: no display to open a window on; running headless" << std::endl;
    }
    // Headless: the main run loop on the real clock until the script has run,
    // asleep whenever nothing is due (the script's steps run on this loop).
    auto main = foundation::RunLoop::main();
    const auto ended = [&] { return program.scriptDone() || foundation::QuitSignals::requested(); };
    while (!ended()) main->runUntil(foundation::distantFuture(), ended);
    const int failures = foundation::QuitSignals::requested() ? 0 : program.scriptFailures();
    program.end();
    return failures > 0 ? 1 : 0;
}
