/*
 * Compares two builds of the plug-in through files in a shared folder. One test covers the
 * parameters' names, ranges, flags and texts, the other a rendered signal. Environment variables
 * choose whether a run writes its results, compares them with stored ones, or does both, in that
 * order. The fixture reads them and makes a new instance for each test, and a writing run has to
 * come before the comparing one.
 */
#include <gtest/gtest.h>

#include "BuiltClap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// One platform's build against another's: run with TREVASK_CLAP_WRITE_DIR, this harness writes
// what the .clap it loaded renders and how it reads its parameters; run elsewhere with
// TREVASK_CLAP_COMPARE_DIR pointing at those files, it expects the same of its own .clap.

using namespace BuiltClap;

namespace
{
    struct Exchange
    {
        std::string writeDir, compareDir;

        static Exchange fromEnvironment()
        {
            // getenv gives null for an unset variable, which must not reach std::string. Unset and
            // set but empty therefore count the same.
            const auto read = [] (const char* name) { const auto* value = std::getenv (name); return std::string (value != nullptr ? value : ""); };
            return { read ("TREVASK_CLAP_WRITE_DIR"), read ("TREVASK_CLAP_COMPARE_DIR") };
        }

        bool isSet() const  { return ! writeDir.empty() || ! compareDir.empty(); }
    };

    // One line a parameter, in the plug-in's order, so a reordering shows up as a difference too.
    std::string parameterLines (const ClapInstance& instance)
    {
        std::ostringstream lines;

        for (const auto& info : instance.parameters())
        {
            lines << info.name << " | " << info.min_value << " .. " << info.max_value << " | " << info.default_value << " | "
                  << info.flags;

            // Texts are taken at both ends and at a point between. For a range of 1 to 10 the
            // middle one is 1 + 0.3 * 9 = 3.7, which also shows how a value between whole steps is
            // put into words.
            for (const auto fraction : { 0.0, 0.3, 1.0 })
                lines << " | " << instance.text (info.id, info.min_value + fraction * (info.max_value - info.min_value));

            lines << "\n";
        }

        return lines.str();
    }

    // Channels follow one another whole, not interleaved, as raw floats in memory order. Both
    // platforms must therefore share float format and byte order.
    std::string asBytes (const Channels& channels)
    {
        std::string bytes;

        for (const auto& channel : channels)
            bytes.append (reinterpret_cast<const char*> (channel.data()), channel.size() * sizeof (float));

        return bytes;
    }

    Channels fromBytes (const std::string& bytes, size_t numChannels)
    {
        // The file has no header, so the channel count must be the one it was written with. With 2
        // channels, 240000 bytes give 240000 / 4 / 2 = 30000 frames each.
        const auto length = bytes.size() / sizeof (float) / numChannels;
        Channels channels (numChannels, std::vector<float> (length));

        for (size_t c = 0; c < numChannels; ++c)
            std::memcpy (channels[c].data(), bytes.data() + c * length * sizeof (float), length * sizeof (float));

        return channels;
    }

    void writeFile (const std::string& path, const std::string& contents)
    {
        // Binary mode keeps Windows from turning newlines into two bytes, which would spoil both
        // the samples and the text comparison. The temporary stream closes the file at the end of
        // the statement.
        std::ofstream (path, std::ios::binary) << contents;
    }

    std::string readFile (const std::string& path)
    {
        std::ifstream file (path, std::ios::binary);
        // The expectation records a failure but does not stop the test, so an unreadable file goes
        // on as an empty string.
        EXPECT_TRUE (file.good()) << "cannot read " << path;
        return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    }
}

/** Skips where neither folder is set; otherwise a new instance of the built .clap. */
class HostedCLAPAcrossPlatforms  : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp returns at once and keeps the test body from running, so no instance is
        // made.
        if (! exchange.isSet())
            GTEST_SKIP() << "set TREVASK_CLAP_WRITE_DIR or TREVASK_CLAP_COMPARE_DIR";

        clap = newInstance();
        ASSERT_NE (clap, nullptr);
    }

    const Exchange exchange = Exchange::fromEnvironment();
    std::unique_ptr<ClapInstance> clap;
};

TEST_F (HostedCLAPAcrossPlatforms, ReadsItsParametersAsTheOtherPlatformsBuild)
{
    const auto lines = parameterLines (*clap);
    ASSERT_FALSE (lines.empty());

    if (! exchange.writeDir.empty())
        writeFile (exchange.writeDir + "/parameters.txt", lines);

    if (! exchange.compareDir.empty())
        EXPECT_EQ (lines, readFile (exchange.compareDir + "/parameters.txt"));
}

// Sync at 150 BPM and a swept, wet tone: the tempo from the transport and every part of the sound.
TEST_F (HostedCLAPAcrossPlatforms, RendersAsTheOtherPlatformsBuild)
{
    const std::pair<const char*, double> settings[] { { "Sync", 1.0 }, { "Delay", 0.3 }, { "Balance", 0.5 }, { "Lfo", 0.3 },
                                                      { "Frequency", 4.5 }, { "Mix", 0.9 } };
    std::vector<ParameterChange> changes;

    for (const auto& [name, value] : settings)
        changes.push_back ({ idOf (*clap, name), value });

    // Flushed before the render, so the settings are in place before the first frame and need no
    // events.
    clap->flush (changes);
    const auto input = clicksAndNoise (30000);
    const auto output = clap->render (input, {}, { 48000.0, 256, 150.0 });
    ASSERT_EQ (output.size(), 2u);
    // Shows that the effect is at work: two builds that both passed the input through would
    // otherwise agree.
    EXPECT_GT (largestDifference (output, input), 0.05f);

    if (! exchange.writeDir.empty())
        writeFile (exchange.writeDir + "/render.f32", asBytes (output));

    if (! exchange.compareDir.empty())
    {
        const auto reference = fromBytes (readFile (exchange.compareDir + "/render.f32"), 2);
        // Checked before the samples are compared, so a missing or truncated reference stops the
        // test here.
        ASSERT_EQ (reference.front().size(), output.front().size());
        // Samples may differ by a tiny amount, since floating-point results can vary between
        // compilers and maths libraries. The parameter lines, by contrast, must match exactly.
        EXPECT_LT (largestDifference (output, reference), 1.0e-5f);
    }
}
