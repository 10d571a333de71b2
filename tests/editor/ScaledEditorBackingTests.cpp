/*
 * Checks that a backing spares the parent of a scaled window from painting underneath, without
 * altering a pixel. A parent that counts its paints and fills black stands behind a patterned
 * window; the same scene is painted with and without a backing and the two images are compared.
 * Further tests follow the backing through changes of scale and parent, and put the real editor in
 * such a parent.
 */
#include "EditorTestSupport.h"

#include "ScaledEditorBacking.h"

namespace
{
    /** What a plug-in wrapper puts around the window: it fills black wherever it is asked to paint. */
    struct PaintCountingParent  : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::black);
        }

        int paints = 0;
    };

    /** An opaque window with edges and slopes that the scaling resamples, as the editor's pictures are. */
    struct PatternedWindow  : public juce::Component
    {
        // The flag is only the promise to cover every pixel: paint() fills the whole window either
        // way, so the two kinds differ in what the framework may assume, not in their pictures.
        explicit PatternedWindow (bool opaque)   { setOpaque (opaque); }

        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::darkred, 0.0f, 0.0f,
                                                     juce::Colours::skyblue, (float) getWidth(), (float) getHeight(), false));
            g.fillAll();
            g.setColour (juce::Colours::white);
            g.drawLine (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 1.5f);
            g.drawRect (getLocalBounds(), 1);
        }
    };

    /** A window scaled inside a parent as large as the window's scaled bounds, painted whole as a
        window's repaint paints it, with or without a backing. */
    struct ScaledWindowInParent
    {
        ScaledWindowInParent (juce::Rectangle<int> windowBounds, float scale, bool opaque, bool backed)
            : window (opaque)
        {
            window.setBounds (windowBounds);
            window.setTransform (juce::AffineTransform::scale (scale));

            // The window has its scale but no parent yet, so the backing can only get into the
            // parent once the window is added below.
            if (backed)
                backing = std::make_unique<ScaledEditorBacking> (window);

            // getBoundsInParent() includes the transform and rounds outwards: 641 x 481 at 1.1
            // covers 705.1 x 529.1 pixels, giving a parent of 706 x 530 whose last column and row
            // are only partly covered.
            parent.setSize (window.getBoundsInParent().getRight(), window.getBoundsInParent().getBottom());
            parent.addAndMakeVisible (window);
        }

        juce::Image paintWhole()
        {
            parent.paints = 0;
            return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        }

        PaintCountingParent parent;
        PatternedWindow window;
        std::unique_ptr<ScaledEditorBacking> backing;
    };
}

TEST (ScaledEditorBacking, SparesTheParentsFillOnlyWhereTheWindowCoversWholePixelsAndChangesNoPixel)
{
    struct Case { const char* name; juce::Rectangle<int> bounds; float scale; bool opaque; bool parentPaints; };
    const Case cases[]
    {
        { "not scaled (the framework leaves the parent out by itself)", { 0, 0, 640, 480 },  1.0f,  true,  false },
        { "200 %",                                                      { 0, 0, 640, 480 },  2.0f,  true,  false },
        { "125 %",                                                      { 0, 0, 640, 480 },  1.25f, true,  false },
        { "150 %",                                                      { 0, 0, 640, 480 },  1.5f,  true,  false },
        { "edges between pixels",                                       { 0, 0, 641, 481 },  1.1f,  true,  true },
        { "a window that does not paint every pixel",                   { 0, 0, 640, 480 },  2.0f,  false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScaledWindowInParent plain (c.bounds, c.scale, c.opaque, false);
        ScaledWindowInParent backed (c.bounds, c.scale, c.opaque, true);

        const auto expected = plain.paintWhole();
        const auto painted = backed.paintWhole();

        EXPECT_EQ (backed.parent.paints > 0, c.parentPaints);
        // At 200 % the backing is in place and the parent is spared; at 110 % or without opacity
        // it stays out and the parent paints; at 100 % it stays out, yet the parent is spared all
        // the same.
        EXPECT_EQ (backed.backing->isInPlace(), ! c.parentPaints && c.scale != 1.0f);
        ASSERT_EQ (painted.getBounds(), expected.getBounds());
        EXPECT_TRUE (samePixels (painted, expected, expected.getBounds()));
    }
}

TEST (ScaledEditorBacking, FollowsTheWindowsScaleAndParentAndLeavesWithIt)
{
    PaintCountingParent first, second;
    PatternedWindow window (true);
    window.setSize (640, 480);

    auto backing = std::make_unique<ScaledEditorBacking> (window);
    first.setBounds (0, 0, 1280, 960);
    first.setVisible (true);
    first.addAndMakeVisible (window);
    EXPECT_FALSE (backing->isInPlace()) << "nothing to back while not scaled";

    window.setTransform (juce::AffineTransform::scale (2.0f));
    ASSERT_TRUE (backing->isInPlace());
    EXPECT_EQ (first.getNumChildComponents(), 2);
    EXPECT_EQ (first.getIndexOfChildComponent (&window), 0) << "wrappers take their first child for the editor";
    EXPECT_EQ (first.getChildComponent (1)->getBounds(), juce::Rectangle<int> (0, 0, 1280, 960));
    EXPECT_EQ (first.getComponentAt (juce::Point<int> (700, 500)), &window) << "clicks go through the backing";

    // Adding the window to another parent takes it out of the first; the backing has to follow by
    // itself, or the first would keep a child.
    second.addAndMakeVisible (window);
    EXPECT_EQ (first.getNumChildComponents(), 0);
    EXPECT_EQ (second.getNumChildComponents(), 2);

    window.setTransform ({});
    EXPECT_EQ (second.getNumChildComponents(), 1);

    // Scaled again so that the backing has a place in the parent when it is destroyed; otherwise
    // the count of 1 would prove nothing.
    window.setTransform (juce::AffineTransform::scale (2.0f));
    backing.reset();
    EXPECT_EQ (second.getNumChildComponents(), 1) << "the backing goes with its window";
}

TEST_F (EditorFixture, AWrapperThatFillsItsBackgroundIsNotAskedToPaintUnderTheScaledWindow)
{
    for (const auto hostScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (hostScale);
        openEditor();
        editor->setScaleFactor (hostScale);

        PaintCountingParent wrapper;
        wrapper.addAndMakeVisible (*editor);
        // As large as the scaled editor, so no uncovered pixel gives the wrapper a reason to
        // paint.
        wrapper.setSize (editor->getBoundsInParent().getRight(), editor->getBoundsInParent().getBottom());

        const auto painted = wrapper.createComponentSnapshot (wrapper.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (painted.getWidth(), juce::roundToInt (640 * hostScale));
        EXPECT_EQ (wrapper.paints, 0);

        wrapper.removeChildComponent (editor.get());
        editor.reset();
    }
}
