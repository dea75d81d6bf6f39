/*
 * Drains the SDL event queue once a frame and acts on what it gathered; for a scripted world it
 * then sounds, draws and presents, in that order, unless quit was asked. With a null `in`, the
 * world's input size, safe area and focus stay untouched.
 */
#include "app/Frontend.h"

#include <SDL2/SDL.h>

void PumpEvents(Frontend& f, eng::World& w, eng::InputState* in) {
    eng::InputState ignored;
    eng::InputState& target = in ? *in : ignored;
    if (in) f.input.BeginFrame(*in);
    int ww, wh, dw, dh;
    f.window.Size(ww, wh);
    f.window.DrawableSize(dw, dh);
    sdl::FrameEvents ev;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // SDL reports a controller's buttons and sticks only while it is open.
        if (e.type == SDL_CONTROLLERDEVICEADDED) SDL_GameControllerOpen(e.cdevice.which);
        f.input.Handle(e, target, ev, ww, wh, dw, dh);
    }
    if (ev.quit) f.quit = true;
    if (ev.toggleFullscreen) f.window.ToggleFullscreen();
    if (!in) return;
    in->screenWidth = dw;
    in->screenHeight = dh;
    in->safeArea = f.safeArea;
    // The game hears of it through the engine: a run left in the background pauses.
    if (ev.lostFocus) w.SetApplicationFocus(false);
    if (ev.gainedFocus) w.SetApplicationFocus(true);
}

void ScriptPresenter::PostLateUpdate() {
    PumpEvents(f_, w_, nullptr);
    if (f_.quit) return;
    f_.audio.Pump(w_, w_.time().unscaledDeltaTime);
    f_.Draw(w_);
    f_.window.Present();
}
