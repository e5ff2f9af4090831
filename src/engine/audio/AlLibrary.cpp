// The OpenAL functions the program calls, defined here so that the executable does not link
// libopenal: the library is opened the first time one of them is called, which only a run with a
// sound device does (a window run; headless runs stay silent and never call OpenAL). Each function
// looks up its namesake in libopenal.so.1 once and calls it. Without the library alcOpenDevice
// answers null, so the game runs silent with its usual warning; the others answer zero or nothing.
// Built only with RB_LOAD_LIBS_ON_FIRST_USE (the Linux default); otherwise OpenAL is linked.
//
// A new OpenAL call elsewhere fails the program's link with "undefined reference to al…": add its
// line to the list below (return type, calling convention, name, parameters, argument names).

#if defined(RB_LOAD_AL_ON_FIRST_USE) && RB_LOAD_AL_ON_FIRST_USE

#include "engine/core/LibraryCall.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <atomic>

namespace {

void* Library() {
    static void* const lib = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);  // kept open for the process's life
    return lib;
}

}  // namespace

#define RB_AL(ret, entry, name, params, ...)                                                                           \
    extern "C" ret entry name params {                                                                                 \
        static std::atomic<void*> slot{nullptr};                                                                       \
        return engine::LibraryCall<decltype(&::name)>::Call(Library(), #name, slot __VA_OPT__(, ) __VA_ARGS__);        \
    }

// clang-format off
RB_AL(void, AL_APIENTRY, alBufferData, (ALuint buffer, ALenum format, const ALvoid *data, ALsizei size, ALsizei freq), buffer, format, data, size, freq)
RB_AL(void, AL_APIENTRY, alDeleteBuffers, (ALsizei n, const ALuint *buffers), n, buffers)
RB_AL(void, AL_APIENTRY, alDeleteSources, (ALsizei n, const ALuint *sources), n, sources)
RB_AL(void, AL_APIENTRY, alGenBuffers, (ALsizei n, ALuint *buffers), n, buffers)
RB_AL(void, AL_APIENTRY, alGenSources, (ALsizei n, ALuint *sources), n, sources)
RB_AL(ALenum, AL_APIENTRY, alGetError, (void))
RB_AL(void, AL_APIENTRY, alGetSourcef, (ALuint source, ALenum param, ALfloat *value), source, param, value)
RB_AL(void, AL_APIENTRY, alGetSourcei, (ALuint source, ALenum param, ALint *value), source, param, value)
RB_AL(void, AL_APIENTRY, alListenerf, (ALenum param, ALfloat value), param, value)
RB_AL(void, AL_APIENTRY, alSource3f, (ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3), source, param, value1, value2, value3)
RB_AL(void, AL_APIENTRY, alSourcePlay, (ALuint source), source)
RB_AL(void, AL_APIENTRY, alSourceStop, (ALuint source), source)
RB_AL(void, AL_APIENTRY, alSourcef, (ALuint source, ALenum param, ALfloat value), source, param, value)
RB_AL(void, AL_APIENTRY, alSourcei, (ALuint source, ALenum param, ALint value), source, param, value)
RB_AL(ALCboolean, ALC_APIENTRY, alcCloseDevice, (ALCdevice *device), device)
RB_AL(ALCcontext*, ALC_APIENTRY, alcCreateContext, (ALCdevice *device, const ALCint* attrlist), device, attrlist)
RB_AL(void, ALC_APIENTRY, alcDestroyContext, (ALCcontext *context), context)
RB_AL(ALCboolean, ALC_APIENTRY, alcMakeContextCurrent, (ALCcontext *context), context)
RB_AL(ALCdevice*, ALC_APIENTRY, alcOpenDevice, (const ALCchar *devicename), devicename)
// clang-format on

#endif  // RB_LOAD_AL_ON_FIRST_USE
