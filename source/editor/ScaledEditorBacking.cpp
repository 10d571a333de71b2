/*
 * Follows a window through its component callbacks, each of which runs update(). That works out
 * the area afresh from the window's present state, then either places the backing there or takes
 * it out of the parent, so no earlier area has to be remembered.
 */
#include "ScaledEditorBacking.h"

#include <cmath>

ScaledEditorBacking::Backing::Backing()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
}

ScaledEditorBacking::ScaledEditorBacking (juce::Component& windowToBack)
    : window (windowToBack)
{
    window.addComponentListener (this);
}

ScaledEditorBacking::~ScaledEditorBacking()
{
    window.removeComponentListener (this);
}

void ScaledEditorBacking::update()
{
    auto* parent = window.getParentComponent();
    const auto area = findAreaToCover();

    if (parent == nullptr || ! area.has_value())
    {
        takeAway();
        return;
    }

    // Worked out anew at each call, since takeAway() can shift the window's index: with the
    // backing at 0 and the window at 1, removing the backing moves the window to 0, and the
    // backing goes in at 1.
    const auto inFrontOfWindow = [&] { return parent->getIndexOfChildComponent (&window) + 1; };

    if (backing.getParentComponent() != parent || parent->getIndexOfChildComponent (&backing) != inFrontOfWindow())
    {
        takeAway();
        parent->addChildComponent (backing, inFrontOfWindow());
    }

    backing.setBounds (*area);
    backing.setVisible (true);
}

void ScaledEditorBacking::takeAway()
{
    if (auto* parent = backing.getParentComponent())
        parent->removeChildComponent (&backing);
}

// Only where the scaled window lands on whole pixels of its parent, and of the screen beneath, does
// it cover every pixel of its bounds fully; elsewhere its edge pixels blend over the parent's paint.
std::optional<juce::Rectangle<int>> ScaledEditorBacking::findAreaToCover() const
{
    if (! window.isTransformed() || ! window.isVisible() || ! window.isOpaque())
        return std::nullopt;

    // getBounds() leaves the window's own transform out, so it is applied here to get the area in
    // the parent's coordinates.
    const auto inParent = window.getBounds().toFloat().transformedBy (window.getTransform());
    const auto* peer = window.getPeer();
    const auto deviceScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;

    const auto isWhole = [] (float value) { return std::abs (value - std::round (value)) < 1.0e-4f; };

    // At the origin and a scale of 1.5, a width of 301 ends at 451.5 and gets no backing. A width
    // of 300 ends at 450, which passes at a device scale of 1 but not at 1.25, where it falls on
    // 562.5.
    for (const auto edge : { inParent.getX(), inParent.getY(), inParent.getRight(), inParent.getBottom() })
        if (! isWhole (edge) || ! isWhole (edge * deviceScale))
            return std::nullopt;

    return inParent.toNearestInt();
}
