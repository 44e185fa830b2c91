#pragma once
// The device clients' part of the application object: the reconcile of each
// device kind, the only place a client is made (its maps stay on the
// services, beside primaryHub()); the callbacks each client reports
// through, hopped to the main queue; the settling hold of the first 30 s;
// and the status pass every second. Main thread. What the views above
// show of it they are told through the hooks at the end.
#include "engine/DMXInput.h"
#include "orchestration/DeviceStatus.h"

#include <string>
#include <utility>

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
    // change of a client's state. In order: the recall faces, the beacon's
    // deck list, the status lines (one time for every DMX line), the
    // summary, the header, the state cells and the alias category marks.
    virtual void refreshDeviceStatus();
    // The state words of one client, and whether it does what the show
    // expects, each from one snapshot of the client. They read only the
    // client, so the Monitor strip and the Settings cells call them too.
    // Device texts in them are made one line.
    static DeviceStatus::StateText hubStateText(const VideohubClient& client);
    static DeviceStatus::StateText deckStateText(const HyperDeckClient& client);
    static std::optional<DeckMedia::State> deckMedia(const HyperDeckClient& client);
    static DeviceStatus::Colour deckColour(const HyperDeckClient& client);
    static DeviceStatus::StateText galaxyStateText(const GalaxyClient& client);
    static DeviceStatus::StateText ptzStateText(const PTZClient& client);
    static DeviceStatus::StateText heloStateText(const HeloClient& client);
    static DeviceStatus::Colour heloStateColour(const HeloClient& client);
    static DeviceStatus::StateText eosStateText(const EosClient& client);
    static DeviceStatus::StateText gpioStateText(const ModbusClient& client);

    // ---- Hooks: the views above this part that the status pass refreshes.
    // The recall faces, while the Recall tab is on screen.
    virtual void refreshRecallFaces() = 0;
    // The tint of the alias categories whose devices are not connected.
    virtual void refreshAliasCategoryMarks() = 0;
    // The devices summary line and its tooltip (empty: none).
    virtual void showDeviceSummary(const std::string& text, const std::string& tooltip) = 0;
    // The state column of every device table, but the row being typed in.
    virtual void refreshDeviceStateCells() = 0;
};
