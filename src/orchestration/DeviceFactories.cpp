// The live clients: each takes its callbacks before its first connect.
#include "orchestration/DeviceFactories.h"

#include "devices/show/GalaxyClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "net/VirtualGate.h"

#include <utility>

DeviceFactories DeviceFactories::live() {
    DeviceFactories f;
    f.videohub = [](const std::string& name, HubCallbacks cb) {
        auto hub = std::make_shared<VideohubClient>(name);
        hub->onLog = std::move(cb.onLog);
        hub->onEvent = std::move(cb.onEvent);
        hub->onRouteChange = std::move(cb.onRouteChange);
        hub->onState = std::move(cb.onState);
        return hub;
    };
    f.configureHub = [](VideohubClient& hub, const std::string& host, bool enabled) { hub.configure(host, enabled); };
    f.hyperdeck = [](const HyperDeckDef& def, Callbacks cb) {
        auto deck = std::make_shared<HyperDeckClient>(def.name, def.host);
        deck->onEvent = std::move(cb.onEvent);
        deck->onState = std::move(cb.onState);
        deck->start();
        return deck;
    };
    f.galaxy = [](const GalaxyDevice& def, GalaxyCallbacks cb) {
        auto galaxy = std::make_shared<GalaxyClient>(def);
        galaxy->onLog = std::move(cb.onLog);
        galaxy->onEvent = std::move(cb.onEvent);
        galaxy->onState = std::move(cb.onState);
        galaxy->start();
        return galaxy;
    };
    f.ptz = [](const PTZDef& def, Callbacks cb) {
        auto ptz = std::make_shared<PTZClient>(def.name, def.host);
        ptz->onEvent = std::move(cb.onEvent);
        ptz->onState = std::move(cb.onState);
        ptz->start();
        return ptz;
    };
    f.helo = [](const HeloDef& def, const HeloClient::Timing& timing, HeloClient::Password password,
                HeloClient::Callbacks cb) {
        return HeloClient::start(def.name, def.host, timing, std::move(password), std::move(cb));
    };
    f.eos = [](const EosDef& def, EosClient::Callbacks cb) {
        return EosClient::start(def.name, def.host, EosClient::Timing{}, std::move(cb));
    };
    f.gpio = [](const GPIOBoxDef& def, const ModbusClient::Options& options, ModbusClient::Callbacks cb) {
        return ModbusClient::start(def.name, def.host, options, std::move(cb));
    };
    f.setDebounce = [](ModbusClient& box, const std::vector<double>& ms) { box.setDebounce(ms); };
    f.camera = [](const CameraDef& def, Callbacks cb) {
        auto camera = std::make_shared<CameraClient>(def);
        camera->onEvent = std::move(cb.onEvent);
        camera->onState = std::move(cb.onState);
        camera->start();
        return camera;
    };
    f.declare = [](CameraClient& camera, std::set<std::string> endpoints) { camera.declare(std::move(endpoints)); };
    f.virtualRefusal = [](const std::string& host) {
        return VirtualGate::refusal(host, false, VirtualGate::egress(), VirtualGate::interfaceIsOn());
    };
    return f;
}
