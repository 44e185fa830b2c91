#include "net/NetIfaces.h"

namespace NetIfaces {

// No ZeroTier names are asked for yet: every interface keeps its ordinary name.
NameMap zeroTierNames() { return {}; }

} // namespace NetIfaces
