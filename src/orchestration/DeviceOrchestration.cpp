/*
 * Defines the destructor out of line, in a source file of its own.
 */
#include "orchestration/DeviceOrchestration.h"

DeviceOrchestration::~DeviceOrchestration() = default;
