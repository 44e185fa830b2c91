#pragma once
// The program as an sACN and Art-Net source. Until its transmitter is built
// it keeps the gate the rest of the program already switches, so the gate's
// callers speak to it through its final interface.
#include <atomic>

class DMXSender {
public:
    // Whether level changes that triggers asked for may go out.
    void setGate(bool open) { gate_.store(open); }
    bool gate() const { return gate_.load(); }

private:
    std::atomic<bool> gate_{false};
};
