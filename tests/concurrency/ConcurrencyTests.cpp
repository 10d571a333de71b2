#include "AllocationCounter.h"
#include "ProcessorHarness.h"
#include "SyncDivisions.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cctype>
#include <cstdlib>
#include <thread>

namespace
{
    /** Runs processBlock on its own thread, as a host's audio thread does, counting any heap
        allocation made inside a block. */
    class AudioThread
    {
    public:
        explicit AudioThread (PingPongDelayAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

        ~AudioThread()
        {
            stop();
        }

        void stop()
        {
            keepRunning = false;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> blocks { 0 }, allocations { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 128);
            juce::MidiBuffer midi;
            juce::Random random (17);

            while (keepRunning)
            {
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);

                // Host automation arrives on the audio thread in many hosts.
                processor.getParameters()[random.nextInt (6)]->setValueNotifyingHost (random.nextFloat());

                allocations += AllocationCounter::count ([&] { processor.processBlock (buffer, midi); });
                ++blocks;
            }
        }

        PingPongDelayAudioProcessor& processor;
        std::atomic<bool> keepRunning { true };
        std::thread thread;
    };

    /** Digits, a point and six decimals, for a value inside [minimum, maximum]. */
    testing::AssertionResult isValueText (const ValueText& text, double minimum, double maximum)
    {
        const std::string chars (text.c_str());
        const auto point = chars.find ('.');
        auto wellFormed = point != std::string::npos && point > 0 && chars.size() == point + 7;

        for (size_t i = 0; wellFormed && i < chars.size(); ++i)
            wellFormed = i == point || std::isdigit ((unsigned char) chars[i]);

        if (! wellFormed)
            return testing::AssertionFailure() << "'" << chars << "' is not a number with six decimals";

        const auto value = std::strtod (chars.c_str(), nullptr);

        if (value < minimum || value > maximum)
            return testing::AssertionFailure() << chars << " lies outside " << minimum << " to " << maximum;

        return testing::AssertionSuccess();
    }

    testing::AssertionResult isDivisionName (const ValueText& text)
    {
        for (const auto& division : syncDivisions)
            for (const auto feel : { SyncFeel::straight, SyncFeel::dotted, SyncFeel::triplet })
                if (std::string (text.c_str()) == nameOf (division, feel))
                    return testing::AssertionSuccess();

        return testing::AssertionFailure() << "'" << text.c_str() << "' is no division";
    }

    testing::AssertionResult isTempoText (const ValueText& text)
    {
        const std::string chars (text.c_str());

        for (const auto c : chars)
            if (! std::isdigit ((unsigned char) c))
                return testing::AssertionFailure() << "'" << chars << "' is not a tempo";

        return testing::AssertionSuccess();   // empty until the first block has run
    }

    void paintAt50Hz (juce::Component& editor, int frames, const std::function<void (int)>& betweenFrames)
    {
        juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

        for (int frame = 0; frame < frames; ++frame)
        {
            {
                juce::Graphics g (canvas);
                editor.paintEntireComponent (g, false);
            }

            betweenFrames (frame);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    }
}

class ConcurrencyWithEditor  : public testing::TestWithParam<int> {};

// The editor paints, reads the texts, flips the switches, the host saves and restores and moves
// Changes and Feel, all while the audio thread processes: nothing may race, block the audio thread
// or allocate on it.
TEST_P (ConcurrencyWithEditor, AudioThreadNeverAllocatesOrRaces)
{
    PreparedProcessor p (48000.0, GetParam(), 128);
    AudioThread audio (p.processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.processor.createEditor());

    juce::MemoryBlock state;
    p.processor.getStateInformation (state);

    paintAt50Hz (*editor, 60, [&] (int frame)
    {
        // Whatever the audio thread is doing to the parameters, each text is whole and in range.
        const auto texts = p.processor.readValueTexts();
        EXPECT_TRUE (isTempoText (texts.bpmText));
        EXPECT_TRUE (isValueText (texts.balanceText, 0.0, 1.0));
        EXPECT_TRUE (isValueText (texts.feedbackText, 0.0, 0.9));
        EXPECT_TRUE (isValueText (texts.lfoText, 0.0, 1.0));
        EXPECT_TRUE (isValueText (texts.frequencyText, 0.0, 5.0));
        EXPECT_TRUE (isValueText (texts.mixText, 0.0, 1.0));
        EXPECT_TRUE (isValueText (texts.delayText, 0.0, 2.0) || isDivisionName (texts.delayText)) << texts.delayText.c_str();

        if (frame % 7 == 0)
            p.processor.setSyncEnabledFromEditor (frame % 2 == 0);

        if (frame % 11 == 0)
            p.processor.setBypassedFromEditor (frame % 2 == 0);

        if (frame % 13 == 0)
            p.processor.setStateInformation (state.getData(), (int) state.getSize());

        // Smooth and Tape glide through the audio thread's random automation as well.
        if (frame % 5 == 0)
        {
            p.set ("changes", (float) ((frame / 5) % 3));
            p.set ("feel", (float) ((frame / 10) % 3));
        }
    });

    editor.reset();
    audio.stop();

    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.allocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Reliability, ConcurrencyWithEditor, testing::Values (1, 2));
