#pragma once
// The client of one AJA HELO recorder and streamer. What exists so far is
// the command the action runner sends through; the connection arrives with
// the device clients, and until then a client refuses every command as not
// connected.
//
// command() is virtual so that a test can stand in for a HELO. It is called
// from the action queue and answers at once.
#include "devices/show/HELOCommand.h"
#include "net/SendOutcome.h"

#include <string>

class HeloClient {
public:
    HeloClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}
    virtual ~HeloClient() = default;
    HeloClient(const HeloClient&) = delete;
    HeloClient& operator=(const HeloClient&) = delete;

    const std::string name;
    const std::string host;

    virtual SendOutcome command(HELO::Command command) {
        (void)command;
        return SendOutcome::refused("HELO '" + name + "' not connected — nothing sent");
    }
};
