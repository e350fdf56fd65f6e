// Builds: search links ListService, so the lower layer's header is visible.
#include "ListService/ttl_types.h"

int LayeringProbeAllowed() { return static_cast<int>(sizeof(TTLitem)); }
