/*
 * Does nothing or answers with nothing, except that isManual looks the link's id up among the
 * manual overrides and the destructor drops the camera-loss timer.
 */
#include "engine/DMXInput.h"

// Stand-ins until DMX reaches the application.
DMXInput::~DMXInput() { cameraLossTimer.reset(); }
void DMXInput::wireVideohub() {}
void DMXInput::checkCameraDMXLoss() {}
void DMXInput::applyCameraLoss(const std::string&, const std::vector<CameraLink>&) {}
void DMXInput::applyCurrentDMXState(const std::string&, const std::optional<std::string>&) {}
void DMXInput::applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) {}
// No level is nullopt, not 0, because 0 is a level a channel can have.
std::optional<int> DMXInput::currentDMXLevel(const std::string&, std::int64_t) const { return std::nullopt; }
std::string DMXInput::dmxLevelExcuse(const std::string&) const { return {}; }
bool DMXInput::isManual(const CameraLink& link) const { return manualOverrides.count(link.id) > 0; }
void DMXInput::noteArtSubscriber(int, const std::string&) {}
