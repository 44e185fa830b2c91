#pragma once
// The client of one camera's control interface, through which camera links
// write their settings. What exists so far is what the DMX side asks of it:
// setting one parameter, and the connection state. The REST connection
// arrives with the device clients; until then a client sends nothing and
// stays connecting.
//
// `set` is virtual so that a test can stand in for a camera. Main thread;
// it answers at once.
#include "model/CameraParam.h"

#include <string>

class CameraClient {
public:
    enum class State { connecting, connected, failed, notACamera };
    // The state as status texts and the support report show it.
    static const char* rawValue(State s) {
        switch (s) {
            case State::connecting:
                return "connecting";
            case State::connected:
                return "connected";
            case State::failed:
                return "failed";
            case State::notACamera:
                return "notACamera";
        }
        return "connecting";
    }

    CameraClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}
    virtual ~CameraClient() = default;
    CameraClient(const CameraClient&) = delete;
    CameraClient& operator=(const CameraClient&) = delete;

    // The 10-second tick's check; nothing to supervise until the client connects.
    virtual void supervise() {}

    const std::string name;
    const std::string host;

    // Sets one parameter to a value in the parameter's own units.
    virtual void set(const CameraParam& param, double value) {
        (void)param;
        (void)value;
    }
    virtual State state() const { return State::connecting; }
    // One line for displays: the last failure, or the camera's identity once
    // it answered.
    virtual std::string detail() const { return {}; }
};
