#pragma once
// The loopback harnesses' run of the program itself: a home of the run's own,
// so no setting or log of the user's is read or written, and the program's
// event loop on the main thread while the harness drives from a thread of its
// own, with a hard stop.
#include <chrono>
#include <filesystem>
#include <functional>

class QApplication;

namespace loopback {

// Points HOME and the XDG config and state folders at a fresh folder under
// /tmp, and Qt at its offscreen platform; called before the QApplication.
std::filesystem::path scratchHome();

// Runs `drive` on its own thread while the main thread runs the event loop,
// which ends when `drive` returns. Past `limit` the loop ends anyway ("stopped:
// time limit") and 1 is returned; 0 otherwise. Returns once `drive` has.
int runBeside(QApplication& qt, const std::function<void()>& drive, std::chrono::seconds limit);

}  // namespace loopback
