#pragma once
// What shows, sounds and hears the game on an SDL backend, shared by the
// desktop game and the web page.
#include "engine/core/World.h"
#include "platform/sdl/AudioMixer.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/InputPump.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"

// Everything that shows and sounds the game.
struct Frontend {
    sdl::Window window;
    sdl::Renderer renderer;
    sdl::Font font;
    sdl::AudioDevice audio;
    sdl::InputPump input;
    bool quit = false;
    eng::SafeArea safeArea;

    void Draw(eng::World& w) {
        int dw, dh;
        window.DrawableSize(dw, dh);
        renderer.Render(w, dw, dh);
    }
};

// Handles the window's events for one frame; the game's input too when
// `in` is given (a script drives the game otherwise).
void PumpEvents(Frontend& f, eng::World& w, eng::InputState* in);

// Draws and sounds each frame of a world that a script steps.
class ScriptPresenter final : public eng::WorldSystem {
  public:
    ScriptPresenter(Frontend& f, eng::World& w) : f_(f), w_(w) {}
    void PostLateUpdate() override;

  private:
    Frontend& f_;
    eng::World& w_;
};
