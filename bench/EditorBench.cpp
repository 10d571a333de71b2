#include "JIF.h"
#include "PluginEditor.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

// Runs the tick untimed warmUpTicks times (what each open window makes once, the first time round
// the animation, is not what a tick costs afterwards), then times it, and reports the share of one
// core it takes at 50 ticks per second: 50 × the time of one tick.
template <typename Tick>
static void timeTicks (benchmark::State& state, int warmUpTicks, Tick&& tick, const juce::Image& painted)
{
    for (int i = 0; i < warmUpTicks; ++i)
        tick();

    for (auto _ : state)
    {
        tick();
        benchmark::DoNotOptimize (painted.getPixelAt (320, 240));
    }

    state.counters["core_share_at_50Hz"] = benchmark::Counter ((double) state.iterations() / 50.0,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One tick of the editor's 20 ms animation as the window sees it: the animation advances, then the
// whole window repaints (here into an image of the same size, as a host's window would).
static void EditorTimerTick (benchmark::State& state)
{
    PreparedProcessor p;
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    p.process (block);

    PingPongDelayAudioProcessorEditor editor (p.processor);
    juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    const auto paintTick = [&]
    {
        editor.animationTick();
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, false);
    };

    // One loop of the animation first: each frame is composited over black the first time it is shown.
    timeTicks (state, editor.getAnimation().getNumFrames() + 1, paintTick, canvas);
    p.processor.editorBeingDeleted (&editor);
}

BENCHMARK (EditorTimerTick)->Unit (benchmark::kMillisecond);

// The animation's part of a tick as a host's window repaints it at a display scale (the argument, in
// percent): only the parts the animation names, each cleared first, as the framework clears the
// window's ARGB image, then one paint clipped to them. The window's own costs (the timers, the copy
// to the screen) are not in it: scripts/measure-editor-cpu.sh measures those with it.
static void AnimationTickRepaintingOnlyTheChange (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    const juce::Rectangle<float> area (0.0f, 0.0f, 640.0f, 480.0f);
    juce::Image window (juce::Image::ARGB, juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale),
                        true, juce::SoftwareImageType());
    jif::JIF animation;

    const auto tick = [&]
    {
        animation.advanceFrame();
        juce::RectangleList<int> repainted;

        for (const auto& part : animation.getAreaToRepaint (area))
            repainted.add ((part * scale).getSmallestIntegerContainer());

        for (const auto& part : repainted)
            window.clear (part);

        juce::LowLevelGraphicsSoftwareRenderer context (window, {}, repainted);
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        animation.paintOverBlack (g, area);
    };

    // Twice round the loop first: each frame's parts are kept doubled the first time it is shown.
    timeTicks (state, 2 * animation.getNumFrames() + 1, tick, window);
}

BENCHMARK (AnimationTickRepaintingOnlyTheChange)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
