// The lanes' portable form, which processors without SSE2 (ARM Macs among them) build, held to
// the same checks as the form this machine uses.

#define TREVASK_FLOAT_LANES_SSE2 0
#include "LaneChecks.h"

static_assert (! TREVASK_FLOAT_LANES_SSE2, "this file checks the portable form");

TEST (PortableFloatLanes, FollowTheScalarRules)
{
    expectLanesFollowTheScalarRules();
}

TEST (PortableToneFilterPair, GivesTheScalarOutputsBitForBit)
{
    for (const auto& c : pairCases)
        expectPairMatchesScalarBitForBit (c);
}
