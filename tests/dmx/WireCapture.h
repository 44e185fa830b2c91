#pragma once
// What really left: dumpcap records the UDP traffic on interfaces inside a
// namespace the test made, and tshark decodes it (with the sACN heuristic
// and the DMX view on) into one row per datagram, with the fields its own
// dissectors read. A frame tshark marks "Malformed" fails the decode. The
// capture and its full decode stay in the build folder for review.
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WirePacket {
    double time = 0;  // the kernel's capture time, seconds since the epoch
    std::string iface;
    std::string dst;  // IPv4 or IPv6 destination
    bool ipv6 = false;
    int dstPort = 0;
    std::vector<std::uint8_t> payload;
    // sACN data packets, as tshark reads them.
    std::optional<int> sacnSeq, sacnUniverse, sacnOptions, sacnPriority;
    std::string sacnCid, sacnSource;
    // Art-Net packets, as tshark reads them.
    std::optional<int> artOpCode, artSeq, artUniverse;

    bool isSacnData() const { return sacnSeq.has_value(); }
    bool isArtDmx() const { return artOpCode == 0x5000; }
    bool isArtPoll() const { return artOpCode == 0x2000; }
};

class WireCapture {
public:
    // `name` names the files kept in the build folder.
    WireCapture(NetnsThread& ns, std::vector<std::string> ifaces, std::string name);
    ~WireCapture();

    // Starts dumpcap and waits until it captures.
    bool start();
    // Stops the capture and decodes it; nothing (see error()) when dumpcap or
    // tshark failed or a frame is malformed.
    std::optional<std::vector<WirePacket>> finish();
    const std::string& error() const { return error_; }

private:
    // Marks every interface and waits until the file holds the marks.
    bool caughtUp();

    NetnsThread& ns_;
    std::vector<std::string> ifaces_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    NetnsProcess dumpcap_;
    std::string error_;
    int marksSent_ = 0;
};

// Wall time now, in the capture's unit.
double wallSeconds();
