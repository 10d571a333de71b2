#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

// The editor paints, reads the texts, flips the switches and the host saves and restores, all
// while the audio thread processes: nothing may race, block the audio thread or allocate on it.
TEST_P (ConcurrencyWithEditor, AudioThreadNeverAllocatesOrRaces)
{
    PreparedProcessor p (48000.0, GetParam(), 128);
    AudioThread audio (p.processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.processor.createEditor());

    juce::MemoryBlock state;
    p.processor.getStateInformation (state);

    paintAt50Hz (*editor, 60, [&] (int frame)
    {
        const auto texts = p.processor.readValueTexts();
        EXPECT_LE (std::strlen (texts.delayText.c_str()), ValueText::capacity - 1);

        if (frame % 7 == 0)
            p.processor.setSyncEnabledFromEditor (frame % 2 == 0);

        if (frame % 11 == 0)
            p.processor.setBypassedFromEditor (frame % 2 == 0);

        if (frame % 13 == 0)
            p.processor.setStateInformation (state.getData(), (int) state.getSize());
    });

    editor.reset();
    audio.stop();

    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.allocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Reliability, ConcurrencyWithEditor, testing::Values (1, 2));
