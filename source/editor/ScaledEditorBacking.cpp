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
        if (auto* oldParent = backing.getParentComponent())
            oldParent->removeChildComponent (&backing);

        return;
    }

    const auto placeInFront = parent->getIndexOfChildComponent (&window) + 1;

    if (backing.getParentComponent() != parent || parent->getIndexOfChildComponent (&backing) != placeInFront)
    {
        if (auto* oldParent = backing.getParentComponent())
            oldParent->removeChildComponent (&backing);

        parent->addChildComponent (backing, parent->getIndexOfChildComponent (&window) + 1);
    }

    backing.setBounds (*area);
    backing.setVisible (true);
}

// Only where the scaled window lands on whole pixels of its parent, and of the screen beneath, does
// it cover every pixel of its bounds fully; elsewhere its edge pixels blend over the parent's paint.
std::optional<juce::Rectangle<int>> ScaledEditorBacking::findAreaToCover() const
{
    if (! window.isTransformed() || ! window.isVisible() || ! window.isOpaque())
        return std::nullopt;

    const auto inParent = window.getBounds().toFloat().transformedBy (window.getTransform());
    const auto* peer = window.getPeer();
    const auto deviceScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;

    const auto isWhole = [] (float value) { return std::abs (value - std::round (value)) < 1.0e-4f; };

    for (const auto edge : { inParent.getX(), inParent.getY(), inParent.getRight(), inParent.getBottom() })
        if (! isWhole (edge) || ! isWhole (edge * deviceScale))
            return std::nullopt;

    return inParent.toNearestInt();
}
