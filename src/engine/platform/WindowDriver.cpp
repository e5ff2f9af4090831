#include "engine/platform/WindowDriver.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/OverlaySpace.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFonts.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include "engine/core/Debug.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace engine {

namespace {
/// The --dev frame-time window's name in OverlaySpace.
constexpr std::string_view kDevOverlay = "Developer";
}  // namespace

struct WindowDriver::Impl {
    explicit Impl(Engine& e, Options o) : engine(e), options(std::move(o)), loop(e) {}
    ~Impl() { Close(); }

    void Close();
    void PumpEvents(bool& quit);
    void HandleWindowEvent(const SDL_Event& e, bool& quit);
    void SetFullscreen(bool on);
    bool fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    void DrawDevOverlay(float lastWorkMs, float frameToFrameMs);
    bool Minimised() const {
        return window != nullptr && (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }

    Engine& engine;
    Options options;
    FrameLoop loop;
    SdlInput input;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    RenderSystem* render = nullptr;
    bool sdlStarted = false;
    bool imguiStarted = false;
    bool imguiSdl = false, imguiGl = false;
    bool haveVsync = false;
    bool gles = false;
    std::string glName;
    std::uint64_t lastCounter = 0;
    std::int64_t framesRun = 0;
    double secondsRun = 0.0;  ///< Game time at time scale 1 of the frames run (for Options::seconds)
    bool screenshotFailed = false;
    bool glErrorReported = false;  ///< --dev: an OpenGL error of the game's frame was logged already
    int savedX = 0, savedY = 0, savedW = 0, savedH = 0;  ///< The window's place before fullscreen
    Vector2 devPlace{8.0f, 8.0f};                        ///< --dev: where the frame-time window is
    Vector2 devSize;                                     ///< --dev: its size at the last frame
};

void WindowDriver::Impl::Close() {
    OverlaySpace::Release(kDevOverlay);
    if (render != nullptr && render->backend() == renderer.get()) render->SetBackend(nullptr);
    UiDrawList::SetTextureResolver({});
    if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (imguiStarted) ImGui::DestroyContext();
    imguiGl = imguiSdl = imguiStarted = false;
    renderer.reset();  // GL objects go while the context is still current
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted = false;
}

WindowDriver::WindowDriver(Engine& engine, Options options)
    : m_impl(std::make_unique<Impl>(engine, std::move(options))) {}

WindowDriver::~WindowDriver() = default;

bool WindowDriver::Open() {
    Impl& m = *m_impl;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Debug::LogError("Window: cannot start the video system: {}", SDL_GetError());
        return false;
    }
    m.sdlStarted = true;  // game controllers and sensors: the input source starts those

    // Opened as a window; --fullscreen switches once it exists (see SetFullscreen).
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    auto tryContext = [&](bool es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        m.window = SDL_CreateWindow(m.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    m.options.width, m.options.height, flags);
        if (m.window == nullptr) return false;
        m.context = SDL_GL_CreateContext(m.window);
        if (m.context == nullptr) {
            SDL_DestroyWindow(m.window);
            m.window = nullptr;
            return false;
        }
        m.gles = es;
        return true;
    };
    // RIDGEBACK_GLES=1 asks for OpenGL ES 3.0 first: the renderer path of phones, on a desktop.
    const bool preferEs = std::getenv("RIDGEBACK_GLES") != nullptr && std::string(std::getenv("RIDGEBACK_GLES")) == "1";
    if (!tryContext(preferEs) && !tryContext(!preferEs)) {
        Debug::LogError("Window: cannot open a {}x{} window with OpenGL 3.3 or OpenGL ES 3.0: {}", m.options.width,
                        m.options.height, SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    // Without a display SDL falls back to drawing off screen, where a swap never waits.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool offscreen = driver == "offscreen" || driver == "dummy";
    if (offscreen)
        Debug::LogWarning("Window: no display found; drawing off screen (--headless runs without any picture)");
    m.haveVsync = m.options.vsync && !m.options.uncapped && !offscreen && SDL_GL_SetSwapInterval(1) == 0;
    if (!m.haveVsync) SDL_GL_SetSwapInterval(0);
    m.glName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Debug::Log("Window: {} ({}, video driver {}), vsync {}", m.glName,
               reinterpret_cast<const char*>(glGetString(GL_VERSION)), driver,
               m.haveVsync ? "on" : (m.options.uncapped ? "off (uncapped)" : "unavailable, capped at 60 Hz"));

    m.renderer = std::make_unique<GlRenderer>(m.gles ? GlShader::Dialect::GlslEs300 : GlShader::Dialect::Glsl330);
    if (!m.renderer->Initialize()) {
        Debug::LogError("Window: the renderer could not build its shaders");
        return false;
    }
    m.render = &RenderSystem::Install(m.engine);
    m.render->SetBackend(m.renderer.get());
    GlRenderer* gl = m.renderer.get();
    UiDrawList::SetTextureResolver([gl](const Texture& t) { return gl->TextureHandle(t); });

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    m.imguiStarted = true;
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    InstallUiFonts();
    m.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(m.window, m.context);
    m.imguiGl = ImGui_ImplOpenGL3_Init(m.gles ? "#version 300 es" : "#version 330 core");
    if (!m.imguiSdl || !m.imguiGl) {
        Debug::LogError("Window: the UI back ends could not start");
        return false;
    }
    Application::SetWindowed(true);
    if (m.options.fullscreen) m.SetFullscreen(true);
    m.lastCounter = SDL_GetPerformanceCounter();
    // The per-frame records of the run grow without allocating inside the frame loop (a bounded
    // run reserves all its frames; an open one a few minutes' worth, then grows rarely).
    std::int64_t bounded = m.options.frames;
    if (m.options.seconds > 0.0) {
        const auto atSixty = static_cast<std::int64_t>(std::min(m.options.seconds * 60.0 + 1.0, 1048576.0));
        bounded = bounded > 0 ? std::min(bounded, atSixty) : atSixty;
    }
    const std::size_t expected =
        bounded > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(bounded, 1 << 20)) : 16384u;
    m_frameTimes.reserve(expected);
    m_drawCalls.reserve(expected);
    return true;
}

// Fullscreen on the desktop's resolution. SDL asks the window manager to fill the screen; where
// there is none (a bare X server, a kiosk) that request does nothing, so the window is first made
// borderless and as large as the display itself, which is fullscreen either way.
void WindowDriver::Impl::SetFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (on) {
        SDL_GetWindowPosition(window, &savedX, &savedY);
        SDL_GetWindowSize(window, &savedW, &savedH);
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
        }
    }
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Debug::LogWarning("Window: cannot switch fullscreen: {}", SDL_GetError());
    if (!on) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, savedW, savedH);
        SDL_SetWindowPosition(window, savedX, savedY);
    }
    Debug::Log("Window: fullscreen {}", on ? "on" : "off");
}

void WindowDriver::Impl::HandleWindowEvent(const SDL_Event& e, bool& quit) {
    if (e.type == SDL_QUIT) quit = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(window))
        quit = true;
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == SDLK_F11) SetFullscreen(!fullscreen());
}

void WindowDriver::Impl::PumpEvents(bool& quit) {
    input.BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        input.HandleEvent(e);
        HandleWindowEvent(e, quit);
    }
    input.EndFrame();
}

void WindowDriver::Impl::DrawDevOverlay(float lastWorkMs, float frameToFrameMs) {
    const RenderStats& s = render->stats();
    // The left-most place beside the game's UI (in a level: below the HUD's gauges), where it
    // stays while that place is free; at the top left when nothing is free. The size is the last
    // frame's.
    Rect place(devPlace.x, devPlace.y, devSize.x, devSize.y);
    if (devSize.x > 0.0f && !OverlaySpace::IsFree(place, kDevOverlay)) {
        Rect found;
        place = OverlaySpace::Find(devSize, found, kDevOverlay, OverlaySpace::Scan::LeftFirst) == 0
                    ? found
                    : Rect(8.0f, 8.0f, devSize.x, devSize.y);
    }
    devPlace = Vector2(place.x, place.y);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("Developer", nullptr, flags)) {
        const float avg = s.AverageFrameMs();
        // Work: the frame up to the end of its buffer swap (which includes the wait for the display
        // when vsync is on); frame to frame: the real time between frames, which sets the fps.
        // Short lines keep the window narrow (it fits under the HUD's gauges).
        ImGui::Text("work %.2f ms, avg %.2f ms, %.0f fps", lastWorkMs, avg,
                    frameToFrameMs > 0 ? 1000.0f / frameToFrameMs : 0.0f);
        ImGui::Text("frame to frame %.2f ms; 3-D %.2f ms", frameToFrameMs, s.renderMs);
        ImGui::Text("draw calls %d (shadow %d), %lld triangles", s.drawCalls, s.shadowDrawCalls,
                    static_cast<long long>(s.triangles));
        ImGui::Text("renderers %d visible, %d culled; particles %d", s.visibleRenderers, s.culledRenderers,
                    s.particles);
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        ImGui::Text("window %dx%d, drawable %dx%d", w, h, dw, dh);
        ImGui::TextUnformatted(glName.c_str());
        // The history, oldest first.
        float plot[RenderStats::kHistory];
        const int n = s.frameCount;
        for (int i = 0; i < n; ++i)
            plot[i] = s.frameMs[static_cast<std::size_t>((s.frameCursor - n + i + RenderStats::kHistory) %
                                                         RenderStats::kHistory)];
        ImGui::PlotLines("##frames", plot, n, 0, nullptr, 0.0f, 50.0f, ImVec2(300, 40));
        // Other developer overlays (the telemetry table) keep clear of this window.
        const ImVec2 size = ImGui::GetWindowSize();
        devSize = Vector2(size.x, size.y);
        OverlaySpace::Hold(kDevOverlay, Rect(place.x, place.y, size.x, size.y));
    }
    ImGui::End();
}

bool WindowDriver::Step() {
    Impl& m = *m_impl;
    if (m.window == nullptr) return false;
    // Minimised (or otherwise hidden): sleep until an event arrives, then read it like any other;
    // the pause does not count as game time.
    bool quit = false;
    for (;;) {
        m.PumpEvents(quit);
        if (quit) return false;
        if (!m.Minimised()) break;
        SDL_WaitEvent(nullptr);
        m.lastCounter = SDL_GetPerformanceCounter();
    }

    const std::uint64_t frameStart = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double realDelta = static_cast<double>(frameStart - m.lastCounter) / freq;
    m.lastCounter = frameStart;

    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    SDL_GL_GetDrawableSize(m.window, &dw, &dh);
    Input::state().SetScreenSize(w, h);
    m.render->SetTargetSize(dw, dh);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    if (m.options.devOverlay)
        while (glGetError() != GL_NO_ERROR) {
        }
    const double frameLength = realDelta > 0.0 ? realDelta : 1e-6;
    // What this frame adds to game time at time scale 1 (a held step adds none).
    const double gameLength = Application::stepsHeld() ? 0.0 : std::min(frameLength, m.engine.time().maximumDeltaTime);
    m.loop.RunFrame(frameLength);
    ++m.framesRun;
    m.secondsRun += gameLength;
    if (m.options.devOverlay && !m.glErrorReported) {
        // Developers hear once of an OpenGL error made by the game's frame (the 3-D renderer).
        if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
            Debug::LogWarning("Window: OpenGL error 0x{:04x} in frame {}", static_cast<unsigned>(err), m.framesRun);
            m.glErrorReported = true;
        }
    }

    const float lastMs = m_frameTimes.empty() ? 0.0f : m_frameTimes.back();
    if (m.options.devOverlay) m.DrawDevOverlay(lastMs, static_cast<float>(realDelta * 1000.0));
    ImGui::Render();
    glViewport(0, 0, dw, dh);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    const bool lastFrame = (m.options.frames > 0 && m.framesRun >= m.options.frames) ||
                           (m.options.seconds > 0.0 && m.secondsRun >= m.options.seconds * (1.0 - 1e-12));
    if (!m.render->WritePendingScreenshots()) m.screenshotFailed = true;
    if (lastFrame && !m.options.screenshotPath.empty() && !m.render->SaveScreenshotNow(m.options.screenshotPath))
        m.screenshotFailed = true;

    SDL_GL_SwapWindow(m.window);
    const float workMs =
        static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq * 1000.0);
    m_frameTimes.push_back(workMs);
    m_drawCalls.push_back(m.render->stats().drawCalls);
    m.render->stats().PushFrameTime(workMs);

    if (!m.haveVsync && !m.options.uncapped) {
        // No display sync: sleep out the rest of a 60 Hz frame instead of spinning.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
        const double rest = 1.0 / 60.0 - spent;
        if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
    }
    return !lastFrame && !Application::isQuitting();
}

int WindowDriver::Run() {
    if (m_impl->window == nullptr) {
        Debug::LogError("Window: Run without an open window");
        return 1;
    }
    while (Step()) {
    }
    if (m_impl->screenshotFailed) return 1;
    return Application::exitCode();
}

}  // namespace engine
