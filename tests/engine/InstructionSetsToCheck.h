#pragma once

// Tests that hold each instruction set's build against another can only run the sets this
// processor has. The ones it lacks are named, so that the test can report them as skipped and a
// log tells which builds a run has proven on its machine.

#include "InstructionSets.h"

#include <initializer_list>
#include <string>
#include <vector>

struct InstructionSetsToCheck
{
    std::vector<InstructionSet> runHere;
    std::string notRunHere;   // empty when this processor runs every set asked for

    static const char* nameOf (InstructionSet set)
    {
        switch (set)
        {
            case InstructionSet::baseline: return "baseline";
            case InstructionSet::avx2:     return "AVX2";
            case InstructionSet::avx512:   return "AVX-512";
        }

        return "unknown";
    }

    explicit InstructionSetsToCheck (std::initializer_list<InstructionSet> asked)
    {
        std::string checked, notChecked;

        for (const auto set : asked)
        {
            const auto runs = InstructionSets::atMost (set) == set;
            auto& list = runs ? checked : notChecked;
            list += (list.empty() ? "" : ", ") + std::string (nameOf (set));

            if (runs)
                runHere.push_back (set);
        }

        if (! notChecked.empty())
            notRunHere = "checked: " + (checked.empty() ? std::string ("none") : checked) + "; not checked, as this processor's widest build is "
                       + nameOf (InstructionSets::widest()) + ": " + notChecked;
    }
};
