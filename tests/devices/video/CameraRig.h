#pragma once
// Camera clients with their times cut short, run against
// tests/peers/camera_fake.py, and readers of what the fake logged: the
// requests (connection, method, path, arrival time, body), when each was
// answered, and how many connections were open at once.
#include "devices/DeviceHeard.h"
#include "devices/video/CameraClient.h"
#include "model/CameraParams.h"
#include "support/TcpFake.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace camtest {

// The program's times shortened; the whole-request timeout well above a
// loaded machine's slowest local answer.
inline CameraClient::Timing quick() {
    CameraClient::Timing t;
    t.retryBase = 0.1;
    t.retryCap = 0.4;
    t.minInterval = 0.05;
    t.transferTimeout = 1.0;
    t.wholeTimeout = 1.5;
    t.lookupRetry = 0.02;
    return t;
}

inline testsupport::TcpFake::Options fakeCamera(const std::string& host = "127.0.0.1") {
    testsupport::TcpFake::Options o;
    o.script = "camera_fake.py";
    o.args = {"--host", testsupport::requireLocal(host)};
    return o;
}

inline std::shared_ptr<CameraClient> camera(devtest::Heard& heard, const std::string& host,
                                            CameraClient::Timing timing = quick(), bool start = true) {
    CameraDef def;
    def.name = "Cam";
    def.host = testsupport::requireLocal(host);
    auto c = std::make_shared<CameraClient>(def, timing);
    heard.wire(*c, [](const CameraClient& cam) { return CameraClient::rawValue(cam.state()); });
    if (start) c->start();
    return c;
}

inline const CameraParam& param(const char* id) { return *CameraParams::find(id); }

struct Request {
    int conn = 0;
    std::string method;
    std::string path;
    double at = 0;
    std::string body;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// Every request the fake logged, in order; only those of a method and path
// when given.
inline std::vector<Request> requests(const testsupport::TcpFake& fake, const std::string& method = "",
                                     const std::string& path = "") {
    std::vector<Request> out;
    for (const auto& line : fake.lines()) {
        if (line.rfind("req ", 0) != 0) continue;
        std::istringstream in(line.substr(4));
        Request r;
        in >> r.conn >> r.method >> r.path >> r.at;
        std::string rest;
        std::getline(in, rest);
        const auto quoted = nlohmann::json::parse(rest, nullptr, false);
        if (quoted.is_string()) r.body = quoted.get<std::string>();
        if ((method.empty() || r.method == method) && (path.empty() || r.path == path)) out.push_back(r);
    }
    return out;
}

inline int count(const testsupport::TcpFake& fake, const std::string& method, const std::string& path) {
    return static_cast<int>(requests(fake, method, path).size());
}

// When the fake wrote its answers to a method and path, in order.
inline std::vector<double> answered(const testsupport::TcpFake& fake, const std::string& method,
                                    const std::string& path) {
    std::vector<double> out;
    for (const auto& line : fake.lines()) {
        if (line.rfind("answered ", 0) != 0) continue;
        std::istringstream in(line.substr(9));
        int conn = 0;
        std::string m, p;
        double at = 0;
        in >> conn >> m >> p >> at;
        if (m == method && p == path) out.push_back(at);
    }
    return out;
}

// The most connections the fake held open at one time.
inline int mostOpen(const testsupport::TcpFake& fake) {
    int open = 0, most = 0;
    for (const auto& line : fake.lines()) {
        if (line.rfind("accepted ", 0) == 0) most = std::max(most, ++open);
        if (line.rfind("closed ", 0) == 0) --open;
    }
    return most;
}

inline std::string host(const testsupport::TcpFake& fake, const std::string& address = "127.0.0.1") {
    return testsupport::requireLocal(address + ":" + std::to_string(fake.port()));
}

}  // namespace camtest
