/* The bare SDL and GL program the peak-memory benchmark measures the game against: a window
   and a context of the given size, cleared and swapped for the given seconds.
     bare_window WIDTH HEIGHT SECONDS */
#include <GL/gl.h>
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    const Uint32 milliseconds = (Uint32)atoi(argv[3]) * 1000u;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : NULL;
    if (!context)
        return 1;
    const Uint32 end = SDL_GetTicks() + milliseconds;
    while (SDL_GetTicks() < end)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
