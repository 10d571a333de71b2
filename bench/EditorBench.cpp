#include "PluginEditor.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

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

    // One loop of the animation first: each frame is composited over black the first time it is
    // shown, once per open window, which is not what a tick costs afterwards.
    const auto paintTick = [&]
    {
        editor.animationTick();
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, false);
    };

    for (int frame = 0; frame <= editor.getAnimation().getNumFrames(); ++frame)
        paintTick();

    for (auto _ : state)
    {
        paintTick();
        benchmark::DoNotOptimize (canvas.getPixelAt (320, 240));
    }

    // The share of one core the editor takes at 50 ticks per second: 50 × the time of one tick.
    state.counters["core_share_at_50Hz"] = benchmark::Counter ((double) state.iterations() / 50.0,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    p.processor.editorBeingDeleted (&editor);
}

BENCHMARK (EditorTimerTick)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
