#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Keeps an opaque, empty component over a scaled window's area in its parent.

    The framework leaves a parent's own paint out where an opaque child covers it, but not under a
    child with a transform: a plug-in wrapper that fills its background would then fill under the
    scaled window on every repaint (a sixth of an animating 2× window's paint), only for the window
    to paint over all of it. The backing, untransformed, takes the window's place for that test.
    It covers only whole device pixels that the window paints, so nothing on screen changes.

    It sits just in front of the window, not behind it: the framework paints a transformed child
    whatever lies over it, the backing paints nothing and lets every click and key through, and
    wrappers that take their first child for the editor (and delete their children from the last
    on closing) still find the window there. */
class ScaledEditorBacking  : private juce::ComponentListener
{
public:
    /** window must paint every pixel of its bounds opaquely (setOpaque (true)). */
    explicit ScaledEditorBacking (juce::Component& window);
    ~ScaledEditorBacking() override;

    /** True while the backing covers the window's area. */
    bool isInPlace() const noexcept    { return backing.getParentComponent() != nullptr; }

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override   { update(); }
    void componentParentHierarchyChanged (juce::Component&) override      { update(); }
    void componentVisibilityChanged (juce::Component&) override           { update(); }

    void update();
    void takeAway();
    std::optional<juce::Rectangle<int>> findAreaToCover() const;

    struct Backing  : public juce::Component
    {
        Backing();
        void paint (juce::Graphics&) override {}
    };

    juce::Component& window;
    Backing backing;
};
