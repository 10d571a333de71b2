// The two tone filters stepped together in vector lanes against the scalar section they stand
// in for, in the form of the lanes this machine builds: same outputs bit for bit, including where
// the snap to zero decides.

#include "LaneChecks.h"

class ToneFilterPairAgainstScalar  : public ::testing::TestWithParam<PairCase> {};

TEST_P (ToneFilterPairAgainstScalar, GivesTheScalarOutputsBitForBit)
{
    expectPairMatchesScalarBitForBit (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Inputs, ToneFilterPairAgainstScalar, ::testing::ValuesIn (pairCases),
                          [] (const ::testing::TestParamInfo<PairCase>& info) { return std::string (info.param.name); });

TEST (FloatLanes, FollowTheScalarRules)
{
    expectLanesFollowTheScalarRules();
}
