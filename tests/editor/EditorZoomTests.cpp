/*
 * Checks the editor's size, picture density and animation choices, and that they are remembered in
 * a settings file instead of the project state. The fixture deletes that file around each of its
 * tests, so they start from 100 % with the animation on. Choices are made through the real window
 * menu or directly on the editor, and closing and reopening the window then shows whether they
 * were stored. The layout stays 640 x 480 throughout, while the bounds in the parent and the
 * density follow zoom times host scale.
 */
#include "EditorTestSupport.h"

#include "EditorPreferences.h"

namespace
{
    // The comparisons below rely on getting the same shared image for the same picture and
    // density, because Image's == compares by identity.
    juce::Image picture (const EditorPictures::Picture& p, int density)  { return EditorPictures::load (p, density); }

    // Searches depth first, the root before its children, and returns the first menu item whose
    // accessible title matches exactly, or null. Components without an accessibility handler are
    // passed over, but their children are still searched.
    juce::Component* findMenuItem (juce::Component& root, const juce::String& title)
    {
        if (auto* handler = root.getAccessibilityHandler())
            if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == title)
                return &root;

        for (auto* child : root.getChildren())
            if (auto* found = findMenuItem (*child, title))
                return found;

        return nullptr;
    }

    // Returns the state as plain bytes, so that two states can be compared with == down to the
    // last byte.
    std::vector<char> savedState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return { static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize() };
    }
}

/** An editor whose preferences start from nothing, in the suite's scratch settings folder. */
struct ZoomEditorTest  : public EditorFixture
{
    void SetUp() override       { EditorPreferences::getSettingsFile().deleteFile(); }
    // The editor goes first, so that it cannot write the file again after it has been deleted.
    void TearDown() override    { editor.reset(); EditorPreferences::getSettingsFile().deleteFile(); }

    enum class MenuOpenedBy { rightClick, keyboard };

    /** Opens the window menu (a right-click on the background, or Shift+F10 from the keyboard) and
        picks an item of it, as a user or a screen reader does. */
    void pickFromWindowMenu (const juce::String& itemTitle, MenuOpenedBy openedBy = MenuOpenedBy::rightClick)
    {
        if (! editor->isOnDesktop())
            showEditorInWindow();   // a menu opens only over a window on screen

        if (openedBy == MenuOpenedBy::rightClick)
        {
            editor->mouseDown (mouseEventFor (*editor, { 320.0f, 200.0f }, juce::ModifierKeys::rightButtonModifier));
        }
        else
        {
            // Key presses go to the component that has the focus, so the editor must take it
            // before Shift+F10 is sent.
            editor->grabKeyboardFocus();
            pressKey (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0));
        }

        pumpMessages (100);

        juce::Component* item = nullptr;
        // The menu opens as a window of its own, so the search runs over everything on the desktop
        // and not over the editor's children.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && item == nullptr; ++i)
            item = findMenuItem (*juce::Desktop::getInstance().getComponent (i), itemTitle);

        // Keeps the next line from using a null pointer. A fatal assertion leaves only this
        // helper, so the calling test continues after it.
        ASSERT_NE (item, nullptr) << "no menu item " << itemTitle;
        item->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
        // The choice is handled after the press has returned, so its effect is waited for here as
        // well.
        pumpMessages (100);
    }

    // Compares several components with the pictures loaded for this density. The strip's width, 64
    // at density 1 and 128 at 2, also shows that the denser picture really has more pixels.
    void expectPicturesAtDensity (int density)
    {
        EXPECT_EQ (ppEditor().getPictureDensity(), density);
        EXPECT_EQ (knob ("delayKnob").getStrip(), picture (EditorPictures::knobStrip, density));
        EXPECT_EQ (knob ("delayKnob").getStrip().getWidth(), 64 * density);
        EXPECT_EQ (button ("bypassButton").getNormalImage(), picture (EditorPictures::bypassOff, density));
        EXPECT_EQ (button ("logoButton").getNormalImage(), picture (EditorPictures::productLogo, density));
        EXPECT_EQ (button ("helpOverlay").getNormalImage(), picture (EditorPictures::helpOverlay, density));
    }
};

TEST_F (ZoomEditorTest, ChosenSizeScalesTheWholeLayoutAndIsRememberedForTheNextWindow)
{
    const auto stateBefore = savedState (processor);
    ASSERT_FALSE (EditorPreferences::getSettingsFile().exists()) << "nothing is written before the first change";

    openEditor();
    EXPECT_FALSE (EditorPreferences::getSettingsFile().exists()) << "opening the window writes nothing";
    // Called on the spot. It copies the bounds as values, since this editor is gone by the time
    // they are compared.
    const auto layoutAt100 = [this]
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* c : editor->getChildren())
            bounds.push_back (c->getBounds());
        return bounds;
    }();

    pickFromWindowMenu ("200 %");

    EXPECT_TRUE (EditorPreferences::getSettingsFile().existsAsFile());
    EXPECT_EQ (editor->getBoundsInParent().getWidth(), 1280);
    EXPECT_EQ (editor->getBoundsInParent().getHeight(), 960);
    expectPicturesAtDensity (2);

    // Closing the window discards what this editor knew, so the 200 % found below must come from
    // the stored preferences.
    editor.reset();
    openEditor();   // a new instance, as after reopening the plug-in or starting another one

    EXPECT_EQ (ppEditor().getZoomPercent(), 200);
    EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1280, 960));
    EXPECT_EQ (editor->getWidth(), 640) << "the layout itself stays 640 x 480";
    EXPECT_EQ (editor->getHeight(), 480);
    expectPicturesAtDensity (2);

    std::vector<juce::Rectangle<int>> layoutAt200;
    for (auto* c : editor->getChildren())
        layoutAt200.push_back (c->getBounds());
    EXPECT_EQ (layoutAt200, layoutAt100) << "nothing moves relative to anything else";

    EXPECT_EQ (savedState (processor), stateBefore) << "the window size is not part of the project";
}

TEST_F (ZoomEditorTest, HostScaleAndZoomMultiplyAndPicturesTurnDenseFromOneAndAHalf)
{
    struct Case { float hostScale; int zoom; int width, height; int density; };

    // The scale is host scale x zoom / 100. For 1.25 and 125 % that is 1.5625, which gives 1000 x
    // 750 and density 2, as it is above 1.5. 125 % alone stays at density 1. The last row returns
    // from 2 to 1, so the change is tested both ways in one open window.
    const Case cases[]
    {
        { 1.0f,  100, 640,  480,  1 },
        { 1.0f,  125, 800,  600,  1 },
        { 1.0f,  150, 960,  720,  2 },
        { 2.0f,  100, 1280, 960,  2 },
        { 1.25f, 125, 1000, 750,  2 },
        { 1.25f, 100, 800,  600,  1 },
    };

    openEditor();

    for (const auto& c : cases)
    {
        ppEditor().setZoomPercent (c.zoom);
        editor->setScaleFactor (c.hostScale);   // what a host calls for its display

        SCOPED_TRACE (juce::String (c.hostScale) + " x " + juce::String (c.zoom) + " %");
        EXPECT_EQ (editor->getBoundsInParent().getWidth(), c.width);
        EXPECT_EQ (editor->getBoundsInParent().getHeight(), c.height);
        expectPicturesAtDensity (c.density);
    }
}

TEST_F (ZoomEditorTest, DensePicturesSitWhereTheOrdinaryOnesDo)
{
    // Drawn at 200 % both ways: the 1x window enlarged, and the window drawn with its 2x pictures.
    // The pictures are the same artwork, so the two differ only by the sharpness of the edges.
    openEditor();
    ppEditor().setAnimationOn (false);   // the same still picture behind both
    click ("helpButton");   // the overlay and the filler too
    // The factor 2.0 gives a 1280 x 960 image in both cases, so the two can be compared pixel by
    // pixel.
    const auto enlarged = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);

    ppEditor().setZoomPercent (200);
    ASSERT_EQ (ppEditor().getPictureDensity(), 2);
    const auto sharp = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);

    struct Ink { double total = 0, x = 0, y = 0, differenceToOther = 0; };

    const auto measure = [] (const juce::Image& image, const juce::Image& other, juce::Rectangle<int> area)
    {
        Ink ink;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto brightness = (double) image.getPixelAt (x, y).getBrightness();
                ink.total += brightness;
                ink.x += brightness * x;
                ink.y += brightness * y;
                ink.differenceToOther += std::abs (brightness - (double) other.getPixelAt (x, y).getBrightness());
            }
        }
        // Turns the sums into the brightness-weighted centre: brightness 1 at x 10 and 0.5 at x 13
        // give 16.5 / 1.5 = 11. The area must not be entirely black, or the total would be 0.
        ink.x /= ink.total;
        ink.y /= ink.total;
        return ink;
    };

    struct Probe { const char* what; juce::Rectangle<int> area; };

    // Areas are in snapshot pixels, twice the layout's: the logo at 254, 431 with 133 x 38 becomes
    // 508, 862 with 266 x 76.
    for (const auto& probe : { Probe { "logo", { 508, 862, 266, 76 } }, Probe { "balance knob", { 20, 800, 128, 128 } },
                               Probe { "bypass switch", { 1070, 8, 120, 38 } }, Probe { "help text", { 200, 90, 900, 700 } } })
    {
        const auto blurred = measure (enlarged, sharp, probe.area);
        const auto crisp = measure (sharp, enlarged, probe.area);

        EXPECT_NEAR (crisp.x, blurred.x, 1.0) << probe.what << ": same place across, within half a logical pixel";
        EXPECT_NEAR (crisp.y, blurred.y, 1.0) << probe.what << ": same place down";
        EXPECT_NEAR (crisp.total / blurred.total, 1.0, 0.05) << probe.what << ": same artwork";
        EXPECT_GT (crisp.differenceToOther, 0.0) << probe.what << ": the 2x picture is the one in use";
    }
}

TEST_F (ZoomEditorTest, AnimationCanBeSwitchedOffAndStaysOffForTheNextWindow)
{
    openEditor();
    const auto& animation = ppEditor().getAnimation();
    ASSERT_GT (animation.getNumFrames(), 1);
    // Moves away from the first frame, so that finding frame 0 later proves a return to it.
    ppEditor().animationTick();
    ASSERT_GT (animation.getCurrentFrame(), 0);

    pickFromWindowMenu ("Animation");

    EXPECT_FALSE (ppEditor().isAnimationOn());
    const auto still = paintEditor();
    for (int tick = 0; tick < 5; ++tick)
        ppEditor().animationTick();
    EXPECT_EQ (animation.getCurrentFrame(), 0) << "a still first frame";
    const auto later = paintEditor();
    EXPECT_EQ (later.getPixelAt (320, 240), still.getPixelAt (320, 240));
    EXPECT_NE (later.getPixelAt (320, 240), juce::Colour (juce::Colours::black)) << "the first frame is shown, not a black window";

    editor.reset();
    openEditor();
    EXPECT_FALSE (ppEditor().isAnimationOn());

    // The same item switches the animation back on, this time in the new window and from the
    // keyboard.
    pickFromWindowMenu ("Animation", MenuOpenedBy::keyboard);
    EXPECT_TRUE (ppEditor().isAnimationOn());
}

TEST (EditorPreferencesFile, ReadsOnlyTheOfferedSizesAndWritesOnlyOnChange)
{
    const auto file = EditorPreferences::getSettingsFile();
    file.deleteFile();

    EditorPreferences preferences;
    preferences.setZoomPercent (100);   // already so: nothing to write
    preferences.setAnimationOn (true);
    EXPECT_FALSE (file.exists());

    // 175 is a number that is not offered, 0 and -200 are no usable sizes, and "big" is not a
    // number. All four must read as 100.
    for (const auto stored : { "175", "0", "-200", "big" })
    {
        file.replaceWithText (juce::String ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoomPercent\" val=\"") + stored + "\"/></PROPERTIES>");
        // A new object is made for each read, so the value has to come from the file and not from
        // memory.
        EXPECT_EQ (EditorPreferences().getZoomPercent(), 100) << stored;
    }

    for (const auto percent : EditorPreferences::zoomChoices)
    {
        EditorPreferences().setZoomPercent (percent);
        EXPECT_EQ (EditorPreferences().getZoomPercent(), percent);
    }

    // The loop above stored 200 last, so that is what must remain. Changing the order of
    // zoomChoices would change the number expected below.
    EditorPreferences().setZoomPercent (175);
    EXPECT_EQ (EditorPreferences().getZoomPercent(), 200) << "a size not offered is not taken";

    file.deleteFile();
}
