#pragma once
// The live client of one Blackmagic camera through its REST interface over
// HTTP ("http://<host>/control/api/v1/", port 80 when the host names none).
// It identifies the device (its product, then its camera identity), reads
// once the current values of the setting groups the show drives, and writes
// setting changes as one JSON object per group carrying every key of the
// group: at most one write of a group in flight and one start every
// `minInterval` per group, so a DMX fader moving at frame rate becomes a
// short stream of coalesced writes. It publishes a state and a one-line
// detail for the status displays.
//
// Like every device client it owns a serial queue ("parlane.camera.<name>")
// on which its requests, timers and working state live; the state and the
// detail are read from any thread under its lock. Callbacks run on the
// client's queue. The first identification is queued by start(), called
// once the callbacks are set. Work it hands to the queue and to Qt holds it
// weakly, so make it with std::make_shared.
//
// `set`, `state`, `detail` and `supervise` are virtual so that a test can
// stand in for a camera: the two-text constructor makes a client that
// starts nothing (no queue, no requests), stays connecting and takes every
// setting in silence.
#include "net/DeviceClient.h"
#include "devices/video/CameraWire.h"
#include "model/CameraParam.h"
#include "model/DeviceDef.h"
#include "net/HttpRequests.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CameraClient : public DeviceClientOf<CameraClient>, public std::enable_shared_from_this<CameraClient> {
public:
    enum class State { connecting, connected, failed, notACamera };
    // The state as status texts and the support report show it.
    static const char* rawValue(State s);

    // The client's times in seconds; tests shorten them.
    struct Timing {
        double retryBase = 2.0;
        double retryCap = 30.0;
        double supervisionGrace = 60.0;
        double minInterval = 0.05;     // between the starts of two writes of one group
        double transferTimeout = 5.0;  // a request with no byte moving
        double wholeTimeout = 10.0;    // a request from start to end
        double lookupRetry = 0.5;      // while the host's name is first looked up
    };
    // Requests in flight to the camera at once, and the largest answer read.
    static constexpr int connectionsPerHost = 2;
    static constexpr std::size_t bodyCap = std::size_t(1) << 20;

    // The address every request is made under; nothing when the host text
    // is not a usable host or host:port. Port 80 is named when the host has
    // no colon at all.
    static std::optional<std::string> baseFor(const std::string& host);

    // A stand-in that starts nothing.
    CameraClient(std::string name, std::string host);
    // The live client of a camera definition (its name and host); start()
    // begins it.
    explicit CameraClient(const CameraDef& device);
    CameraClient(const CameraDef& device, Timing timing);
    ~CameraClient() override;
    CameraClient(const CameraClient&) = delete;
    CameraClient& operator=(const CameraClient&) = delete;

    const std::string name;
    const std::string host;

    std::function<void(const std::string& kind, const std::string& text)> onEvent;
    std::function<void()> onState;

    virtual State state() const;
    // One line for displays: the last failure, or the camera's identity once
    // it answered.
    virtual std::string detail() const;

    // Queues the first identification. Called once, right after the
    // callbacks are set: they are read on the client's queue from then on.
    void start();

    // Sets one parameter to a value in the parameter's own units; never
    // refuses. The value is written when the camera is connected and its
    // group's turn comes, or carried until then.
    virtual void set(const CameraParam& param, double value);
    // The setting groups ("colorCorrection/lift" ...) the show drives: each is
    // read once before its first write, so the keys the show does not drive
    // keep the camera's own values.
    void declare(std::set<std::string> endpoints);
    // The 10-second tick's check: asks a camera again that has not been
    // reached for a while.
    void supervise() override;
    // Stops for good: pending values are dropped, requests cancelled, and
    // nothing is asked again.
    void shutdown() override;
    void haltForQuit() override;


private:
    void post(std::function<void(CameraClient&)> work);
    HttpRequests& http();
    void get(const std::string& path, std::function<void(HttpRequests::Answer)> done);
    void publish(State s, std::optional<std::string> detail = std::nullopt);
    void event(const std::string& kind, const std::string& text) const;
    void stateChanged() const;
    State current() const;

    void identify();
    void productRead(std::uint64_t serial, int status, std::optional<CameraWire::Product> product);
    void identityRead(std::uint64_t serial, const CameraWire::Product& product, int status, bool isCamera);
    void seed();
    void seedRead(const std::string& endpoint, std::optional<CameraWire::Values> values, int status);
    void schedule(const std::string& endpoint);
    void write(const std::string& endpoint);
    void written(const std::string& endpoint, const CameraWire::Values& taken, int status,
                 const std::optional<std::string>& error);
    void fail(const std::string& text);
    void retryLater();

    // Values set by the callers, on their way to the queue in batches: a
    // burst of level changes costs the caller one hop, not one per value.
    // A batch is joined only until any other work is posted, so everything
    // reaches the queue in the order it was asked.
    struct Incoming {
        struct Value {
            std::string endpoint, field;
            double value;
        };
        std::vector<Value> values;
    };
    void takeIncoming(const std::shared_ptr<Incoming>& batch);
    std::mutex incomingLock_;
    std::shared_ptr<Incoming> incoming_;  // the batch the next set joins; none: it starts one

    mutable std::mutex stateLock_;
    State state_ = State::connecting;
    std::string detail_;

    const Timing timing_;
    const std::optional<std::string> base_;
    std::string urlHost_;  // the host part of base_, as the send gate judges it
    platform::QueuePtr queue_;

    // Everything below lives on the queue.
    std::unique_ptr<HttpRequests> http_;
    bool stopped_ = false;
    bool saidUnusable_ = false;
    std::optional<platform::MonoTime> lastAttempt_;
    double retryDelay_;
    std::optional<std::string> lastLoggedFailure_;
    // One retry waits at a time: a retry runs only while its generation is
    // the current one, and a new identification makes it stale.
    std::uint64_t retryGeneration_ = 0;
    bool retryPending_ = false;
    // The answers of an identification count only while it is the latest.
    std::uint64_t identifySerial_ = 0;
    std::map<std::string, CameraWire::Values, std::less<>> pending_;
    std::map<std::string, CameraWire::Values, std::less<>> known_;
    std::set<std::string, std::less<>> seeded_;
    std::set<std::string, std::less<>> seedDone_;
    std::set<std::string, std::less<>> inFlight_;
    std::set<std::string, std::less<>> armed_;
    std::map<std::string, platform::MonoTime, std::less<>> lastWrite_;
    std::set<std::string, std::less<>> declared_;
};
