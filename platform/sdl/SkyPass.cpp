/*
 * Paints the sky as one screen-filling triangle, giving the program the camera's axes, the view's
 * half sizes and two colours. Init must succeed before Draw, and the GL context must be current
 * for both. Draw leaves depth testing and blending off, so a pass that follows has to set its own
 * states.
 */
#include "platform/sdl/SkyPass.h"

#include <GLES3/gl3.h>

#include "engine/render/RenderData.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/Shaders.h"

namespace sdl {

SkyPass::~SkyPass() {
    Release();
}

bool SkyPass::Init(std::string& error) {
    program_ = LinkProgram(shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (!program_) return false;
    right_ = glGetUniformLocation(program_, "uRight");
    up_ = glGetUniformLocation(program_, "uUp");
    forward_ = glGetUniformLocation(program_, "uForward");
    tan_ = glGetUniformLocation(program_, "uTan");
    horizon_ = glGetUniformLocation(program_, "uHorizon");
    zenith_ = glGetUniformLocation(program_, "uZenith");

    // The long side runs through (1, 1), so the whole -1 to 1 square is covered without a seam.
    const float sky[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    return true;
}

void SkyPass::Release() {
    // A second call, such as the destructor's after an explicit Release, makes no GL calls.
    if (!program_ && !vao_) return;
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    program_ = buffer_ = vao_ = 0;
}

void SkyPass::Draw(const CameraBasis& c, float tanX, float tanY, const eng::Camera* cam,
                   FrameStats& stats) {
    // Without the depth test this paints over whatever is there, so it belongs before the world.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniform3f(right_, c.right.x, c.right.y, c.right.z);
    glUniform3f(up_, c.up.x, c.up.y, c.up.z);
    glUniform3f(forward_, c.forward.x, c.forward.y, c.forward.z);
    glUniform2f(tan_, tanX, tanY);
    const eng::Color h = eng::RenderSettings::fogColor;
    eng::Color top{0.3f, 0.55f, 0.95f, 1};
    if (cam) {
        const eng::Color b = cam->backgroundColor;
        // A white background gives (0.55, 0.75, 0.98): red is cut most, which deepens the blue.
        top = {b.r * 0.55f, b.g * 0.75f, b.b * 0.98f, 1};
    }
    glUniform3f(horizon_, h.r, h.g, h.b);
    glUniform3f(zenith_, top.r, top.g, top.b);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.skyDraws;
    ++stats.triangles;
}

}  // namespace sdl
