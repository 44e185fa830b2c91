#pragma once
// The device clients' part of the application object: the reconcile of each
// device kind, the only place a client is made (its maps stay on the
// services, beside primaryHub()); the callbacks each client reports
// through, hopped to the main queue; the settling hold of the first 30 s;
// and the status pass every second. Main thread. What the views above
// show of it they are told through the hooks at the end.
#include "engine/DMXInput.h"

#include <string>
#include <utility>

class ModbusClient;

class DeviceOrchestration : public virtual DMXInput {
public:
    ~DeviceOrchestration() override;

    // ---- The reconciles, in the order applySettings runs them. Virtual so
    // a test of the Settings tab can count them instead.
    virtual void reconcileVideohubs();
    virtual void reconcileHyperDecks();
    virtual void reconcileGalaxies();
    virtual void reconcilePTZ();
    virtual void reconcileHELO();
    virtual void reconcileEos();
    virtual void reconcileGPIO();
    virtual void reconcileCameras();
    // Drops every device client reached through a virtual or switched-off
    // interface, before the settings that switched virtual networks off
    // are applied.
    virtual void dropVirtuallyRoutedClients();

    // ---- The status pass: every second, after each apply and at each
    // change of a client's state.
    virtual void refreshDeviceStatus();
    // The state words of one client, and whether it does what the show
    // expects. They read only the client, so the Monitor strip and the
    // Settings cells call them too.
    static std::pair<std::string, bool> gpioStateText(const ModbusClient& client);

    // ---- Hooks: the views above this part that the status pass refreshes.
    // The recall faces, while the Recall tab is on screen.
    virtual void refreshRecallFaces() = 0;
    // The tint of the alias categories whose devices are not connected.
    virtual void refreshAliasCategoryMarks() = 0;
};
