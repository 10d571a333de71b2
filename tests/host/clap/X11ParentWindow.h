#pragma once

#include <cstdint>
#include <vector>

/** A host's top-level X11 window for a plug-in's editor to be embedded in, on a display of its
    own. From the first one on, an X protocol error no longer ends the process, as in real hosts:
    the framework's windows ask a bare X server for atoms it does not know. */
class X11ParentWindow
{
public:
    X11ParentWindow (int width, int height);
    ~X11ParentWindow();

    X11ParentWindow (const X11ParentWindow&) = delete;
    X11ParentWindow& operator= (const X11ParentWindow&) = delete;

    bool isOpen() const noexcept            { return window != 0; }
    unsigned long id() const noexcept       { return window; }

    /** The window's pixels as the screen shows them, embedded windows included. */
    std::vector<uint32_t> capture() const;

private:
    void* display = nullptr;
    unsigned long window = 0;
    int width, height;
};
