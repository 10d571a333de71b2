/*
 * Opens a plain X11 window on its own display connection and reads its pixels back. Without a
 * display the window id stays 0, so isOpen() is false and capture() returns nothing.
 */
#include "X11ParentWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    int ignoreError (Display*, XErrorEvent*)  { return 0; }
}

X11ParentWindow::X11ParentWindow (int w, int h)
    : width (w), height (h)
{
    XSetErrorHandler (ignoreError);
    auto* x = XOpenDisplay (nullptr);

    if (x == nullptr)
        return;

    display = x;
    window = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (x, window);
    // Waits until the server has handled the requests, so the window exists before its id is used
    // from another connection.
    XSync (x, False);
}

X11ParentWindow::~X11ParentWindow()
{
    if (auto* x = static_cast<Display*> (display))
    {
        XDestroyWindow (x, window);
        XCloseDisplay (x);
    }
}

std::vector<uint32_t> X11ParentWindow::capture() const
{
    auto* x = static_cast<Display*> (display);
    std::vector<uint32_t> pixels;

    if (x == nullptr)
        return pixels;

    XSync (x, False);

    if (auto* image = XGetImage (x, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        // Pixels go in row by row from the top left, so the one at (column, row) is at index row *
        // width + column.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((uint32_t) XGetPixel (image, column, row));

        XDestroyImage (image);
    }

    return pixels;
}
