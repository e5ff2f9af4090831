// The SDL functions the program calls, defined here so that the executable does not link
// libSDL2: the library (and the audio, X11, Wayland and GPU libraries it needs, most of what the
// program would load before main) is opened the first time one of them is called, which only a
// window run does. Each function looks up its namesake in libSDL2-2.0.so.0 once and calls it.
// Without the library a window cannot open: SDL_InitSubSystem fails and SDL_GetError says why;
// the other functions then answer zero, null or nothing.
//
// A new SDL call elsewhere fails the program's link with "undefined reference to SDL_…": add its
// line to the list below (return type, name, parameters, argument names, as in the SDL header).
// Built only with RB_LOAD_LIBS_ON_FIRST_USE (the Linux default); otherwise SDL is linked as usual.

#if defined(RB_LOAD_SDL_ON_FIRST_USE) && RB_LOAD_SDL_ON_FIRST_USE

#include "engine/core/LibraryCall.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <string>

namespace {

struct Library {
    void* handle = nullptr;
    std::string error;
};

const Library& Sdl() {
    static const Library lib = [] {
        Library l;
        l.handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);  // kept open for the process's life
        if (l.handle == nullptr) {
            const char* why = dlerror();
            l.error = std::string("libSDL2 cannot be loaded: ") + (why != nullptr ? why : "unknown error");
        }
        return l;
    }();
    return lib;
}

}  // namespace

#define RB_SDL(ret, name, params, ...)                                                                                 \
    extern "C" ret SDLCALL name params {                                                                               \
        static std::atomic<void*> slot{nullptr};                                                                       \
        return engine::LibraryCall<decltype(&::name)>::Call(Sdl().handle, #name, slot __VA_OPT__(, ) __VA_ARGS__);     \
    }

extern "C" const char* SDLCALL SDL_GetError(void) {
    if (Sdl().handle == nullptr) return Sdl().error.c_str();
    static std::atomic<void*> slot{nullptr};
    return engine::LibraryCall<decltype(&::SDL_GetError)>::Call(Sdl().handle, "SDL_GetError", slot);
}

extern "C" int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    if (Sdl().handle == nullptr) return -1;
    static std::atomic<void*> slot{nullptr};
    return engine::LibraryCall<decltype(&::SDL_InitSubSystem)>::Call(Sdl().handle, "SDL_InitSubSystem", slot, flags);
}

// clang-format off
RB_SDL(int, SDL_CaptureMouse, (SDL_bool enabled), enabled)
RB_SDL(SDL_Cursor *, SDL_CreateSystemCursor, (SDL_SystemCursor id), id)
RB_SDL(SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), title, x, y, w, h, flags)
RB_SDL(void, SDL_Delay, (Uint32 ms), ms)
RB_SDL(void, SDL_DestroyWindow, (SDL_Window * window), window)
RB_SDL(void, SDL_FreeCursor, (SDL_Cursor * cursor), cursor)
RB_SDL(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), window)
RB_SDL(void, SDL_GL_DeleteContext, (SDL_GLContext context), context)
RB_SDL(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int *w, int *h), window, w, h)
RB_SDL(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), window, context)
RB_SDL(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), attr, value)
RB_SDL(int, SDL_GL_SetSwapInterval, (int interval), interval)
RB_SDL(void, SDL_GL_SwapWindow, (SDL_Window * window), window)
RB_SDL(void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), gamecontroller)
RB_SDL(Sint16, SDL_GameControllerGetAxis, (SDL_GameController *gamecontroller, SDL_GameControllerAxis axis), gamecontroller, axis)
RB_SDL(Uint8, SDL_GameControllerGetButton, (SDL_GameController *gamecontroller, SDL_GameControllerButton button), gamecontroller, button)
RB_SDL(SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController *gamecontroller), gamecontroller)
RB_SDL(const char *, SDL_GameControllerName, (SDL_GameController *gamecontroller), gamecontroller)
RB_SDL(SDL_GameController *, SDL_GameControllerOpen, (int joystick_index), joystick_index)
RB_SDL(char *, SDL_GetClipboardText, (void))
RB_SDL(const char *, SDL_GetCurrentVideoDriver, (void))
RB_SDL(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect * rect), displayIndex, rect)
RB_SDL(Uint32, SDL_GetGlobalMouseState, (int *x, int *y), x, y)
RB_SDL(SDL_Window *, SDL_GetKeyboardFocus, (void))
RB_SDL(SDL_Keymod, SDL_GetModState, (void))
RB_SDL(SDL_Window *, SDL_GetMouseFocus, (void))
RB_SDL(Uint32, SDL_GetMouseState, (int *x, int *y), x, y)
RB_SDL(Uint64, SDL_GetPerformanceCounter, (void))
RB_SDL(Uint64, SDL_GetPerformanceFrequency, (void))
RB_SDL(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), window)
RB_SDL(Uint32, SDL_GetWindowFlags, (SDL_Window * window), window)
RB_SDL(SDL_Window *, SDL_GetWindowFromID, (Uint32 id), id)
RB_SDL(Uint32, SDL_GetWindowID, (SDL_Window * window), window)
RB_SDL(void, SDL_GetWindowPosition, (SDL_Window * window, int *x, int *y), window, x, y)
RB_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), window, w, h)
RB_SDL(SDL_bool, SDL_IsGameController, (int joystick_index), joystick_index)
RB_SDL(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), device_index)
RB_SDL(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick *joystick), joystick)
RB_SDL(int, SDL_NumJoysticks, (void))
RB_SDL(int, SDL_NumSensors, (void))
RB_SDL(int, SDL_PollEvent, (SDL_Event * event), event)
RB_SDL(void, SDL_QuitSubSystem, (Uint32 flags), flags)
RB_SDL(void, SDL_SensorClose, (SDL_Sensor *sensor), sensor)
RB_SDL(SDL_SensorType, SDL_SensorGetDeviceType, (int device_index), device_index)
RB_SDL(SDL_SensorID, SDL_SensorGetInstanceID, (SDL_Sensor *sensor), sensor)
RB_SDL(SDL_Sensor *, SDL_SensorOpen, (int device_index), device_index)
RB_SDL(int, SDL_SetClipboardText, (const char *text), text)
RB_SDL(void, SDL_SetCursor, (SDL_Cursor * cursor), cursor)
RB_SDL(SDL_bool, SDL_SetHint, (const char *name, const char *value), name, value)
RB_SDL(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool bordered), window, bordered)
RB_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), window, flags)
RB_SDL(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), window, x, y)
RB_SDL(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), window, w, h)
RB_SDL(int, SDL_ShowCursor, (int toggle), toggle)
RB_SDL(int, SDL_WaitEvent, (SDL_Event * event), event)
RB_SDL(void, SDL_WarpMouseInWindow, (SDL_Window * window, int x, int y), window, x, y)
RB_SDL(Uint32, SDL_WasInit, (Uint32 flags), flags)
RB_SDL(void, SDL_free, (void *mem), mem)
// clang-format on

#endif  // RB_LOAD_SDL_ON_FIRST_USE
