/* What the end-to-end tests see on screen.
     window_colour desktop RRGGBB   fills the desktop behind every window with a
                                    colour, prints "ready" and stays until killed
     window_colour <window id>      prints the colours found on a grid over the window
   The game's window has no background of its own, so until the game draws, its
   area shows the desktop: painting the desktop first in a colour the game never
   uses tells a drawn frame from an empty window. The painter stays connected
   because the test server starts afresh, desktop and all, whenever its last
   client leaves. The colours are printed as RRGGBB, each distinct one once, in
   the order the grid meets them. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum
{
    kGrid = 8,
    kMaxColours = kGrid * kGrid
};

static int PaintRoot(Display* display, const char* hex)
{
    char* end = NULL;
    const unsigned long rgb = strtoul(hex, &end, 16);
    if (!end || *end != '\0' || strlen(hex) != 6)
    {
        fprintf(stderr, "window_colour: colour must be RRGGBB\n");
        return 2;
    }
    XColor colour;
    memset(&colour, 0, sizeof(colour));
    colour.red = (unsigned short)(((rgb >> 16) & 0xFF) * 257);
    colour.green = (unsigned short)(((rgb >> 8) & 0xFF) * 257);
    colour.blue = (unsigned short)((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    const int screen = DefaultScreen(display);
    if (!XAllocColor(display, DefaultColormap(display, screen), &colour))
    {
        fprintf(stderr, "window_colour: cannot allocate the colour\n");
        return 1;
    }
    const Window root = RootWindow(display, screen);
    XSetWindowBackground(display, root, colour.pixel);
    XClearWindow(display, root);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (;;)
        pause();
}

static int PrintColours(Display* display, const char* id)
{
    const Window window = (Window)strtoul(id, NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 ||
        attributes.height <= 0)
    {
        fprintf(stderr, "window_colour: no such window\n");
        return 1;
    }
    XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                              AllPlanes, ZPixmap);
    if (!image)
    {
        fprintf(stderr, "window_colour: cannot read the window\n");
        return 1;
    }
    unsigned long seen[kMaxColours];
    int count = 0;
    for (int row = 0; row < kGrid; ++row)
    {
        for (int column = 0; column < kGrid; ++column)
        {
            /* Cell centres, so the grid never reads the very edge. */
            const int x = (2 * column + 1) * attributes.width / (2 * kGrid);
            const int y = (2 * row + 1) * attributes.height / (2 * kGrid);
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned long value = 0;
            const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
            for (int channel = 0; channel < 3; ++channel)
            {
                unsigned long mask = masks[channel];
                unsigned long part = pixel & mask;
                if (!mask)
                    continue;
                while ((mask & 1) == 0)
                {
                    mask >>= 1;
                    part >>= 1;
                }
                /* Scale the channel to eight bits whatever its width. */
                const unsigned long scaled = part * 255 / mask;
                value = (value << 8) | scaled;
            }
            int known = 0;
            for (int i = 0; i < count; ++i)
                known |= seen[i] == value;
            if (!known)
                seen[count++] = value;
        }
    }
    XDestroyImage(image);
    for (int i = 0; i < count; ++i)
        printf("%s%06lX", i ? " " : "", seen[i]);
    printf("\n");
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2 || (strcmp(argv[1], "desktop") == 0 && argc != 3) ||
        (strcmp(argv[1], "desktop") != 0 && argc != 2))
    {
        fprintf(stderr, "usage: %s desktop RRGGBB | %s <window id>\n", argv[0], argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display)
    {
        fprintf(stderr, "window_colour: no X display\n");
        return 1;
    }
    const int result =
        strcmp(argv[1], "desktop") == 0 ? PaintRoot(display, argv[2]) : PrintColours(display, argv[1]);
    XCloseDisplay(display);
    return result;
}
