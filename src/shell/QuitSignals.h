#pragma once
// SIGTERM and SIGINT as requests to quit. The handler only writes the
// signal's number into a pipe; the main queue reads it and calls the quit
// path there, so quitting runs in the event loop like every other request
// and never inside a signal handler.
#include <functional>
#include <string>

namespace QuitSignals {

// Installs the handlers. Call once, early in main; false when the pipe or a
// handler could not be set (the signals then end the program at once, as
// they would without us).
bool install();

// Calls onSignal with the signal's number on the main queue for every
// SIGTERM or SIGINT received from now on (and any received since install).
// Needs the Qt application object.
void watch(std::function<void(int)> onSignal);

// "SIGTERM", "SIGINT", else "signal " and its number.
std::string name(int signo);

} // namespace QuitSignals
