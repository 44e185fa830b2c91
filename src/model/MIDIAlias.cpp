/*
 * Settles an alias's MSC addressing against the show's, and filters arriving MSC by device ID and
 * format.
 */
#include "model/MIDIAlias.h"

#include <algorithm>

std::optional<int> MIDIAlias::effMSCTxDeviceID(std::optional<int> showDeviceID) const {
    // Clamped as 64-bit before the cast, so a huge stored value becomes maxID instead of wrapping.
    if (mscTxDeviceID) return static_cast<int>(std::clamp<std::int64_t>(*mscTxDeviceID, 0, MSCAddress::maxID));
    return showDeviceID;
}

int MIDIAlias::effMSCTxFormat(int showFormat) const {
    if (mscTxFormat) return static_cast<int>(std::clamp<std::int64_t>(*mscTxFormat, 1, MSCAddress::maxID));
    return showFormat;
}

bool MIDIAlias::hearsMSC(std::int64_t deviceID, std::int64_t format) const {
    return MSCAddress::accepts(mscRxDeviceIDs, deviceID) && MSCAddress::accepts(mscRxFormats, format);
}
