/*
 * Turns a world's canvases into triangles and draws them in sorted order. Draw walks each canvas's
 * tree through Node, Image and Text, which add to one vertex list by way of Quad, while Flush cuts
 * that list into batches where the picture changes. Only after the walk are new glyphs uploaded,
 * the states set by Begin and the vertices sent, and they are sent only if they differ from the
 * last ones. texture_ and batchStart_ carry the open batch between these methods. Init must come
 * first, since the drawing reaches GL's state through the cache it stores.
 */
#include "platform/sdl/UiPass.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "engine/core/SceneList.h"
#include "engine/core/World.h"
#include "engine/ui/TextLayout.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/GlMath.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/GlState.h"
#include "platform/sdl/GpuCache.h"
#include "platform/sdl/Shaders.h"

namespace sdl {

UiPass::~UiPass() {
    Release();
}

bool UiPass::Init(GpuCache& cache, std::string& error) {
    cache_ = &cache;
    program_ = LinkProgram(shaders::kUiVertex, shaders::kUiFragment, error);
    if (!program_) return false;
    screen_ = glGetUniformLocation(program_, "uScreen");
    sprite_ = glGetUniformLocation(program_, "uSprite");
    fontUnit_ = glGetUniformLocation(program_, "uFont");

    GlState& gl = cache.gl();
    gl.UseProgram(program_);
    glUniform1i(sprite_, 0);
    glUniform1i(fontUnit_, 1);
    // No real screen has this size, so the first Begin is bound to set uScreen.
    screenW_ = screenH_ = -1;
    glGenVertexArrays(1, &vao_);
    gl.BindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    // Bound before the loop below: glVertexAttribPointer records the buffer bound at the time in
    // the vertex array, which is why Begin binds only the array.
    gl.BindArrayBuffer(buffer_);
    // Position, uv, colour (bytes), place in the rectangle, style.
    const struct {
        GLint size;
        GLenum type;
        GLboolean normalized;
        size_t offset;
    } attributes[] = {
        {2, GL_FLOAT, GL_FALSE, 0},
        {2, GL_FLOAT, GL_FALSE, offsetof(Vertex, u)},
        {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, rgba)},
        {4, GL_FLOAT, GL_FALSE, offsetof(Vertex, shape)},
        {4, GL_FLOAT, GL_FALSE, offsetof(Vertex, style)},
    };
    // The index in the table is the shader's attribute location, so the rows must keep kUiVertex's
    // order.
    for (GLuint a = 0; a < std::size(attributes); ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, attributes[a].size, attributes[a].type, attributes[a].normalized,
                              sizeof(Vertex), reinterpret_cast<void*>(attributes[a].offset));
    }
    vertices_.reserve(16384);
    sent_.reserve(16384);
    sent_.clear();
    batches_.reserve(64);
    canvases_.reserve(16);
    return true;
}

void UiPass::Release() {
    if (!program_ && !vao_) return;
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    sent_.clear();
    cache_->gl().Forget();
    if (program_) glDeleteProgram(program_);
    program_ = vao_ = buffer_ = 0;
}

void UiPass::Begin(float width, float height) {
    // The same states for the warm-up as for a frame, so the warm-up
    // compiles the very variants a frame draws with.
    GlState& gl = cache_->gl();
    gl.Switch(GlState::kDepthTest, false);
    gl.Switch(GlState::kCullFace, false);
    gl.Switch(GlState::kBlend, true);
    // kUiFragment's output already has its colour multiplied by alpha; blending by source alpha as
    // well would darken soft edges.
    gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.UseProgram(program_);
    if (width != screenW_ || height != screenH_) {
        glUniform2f(screen_, screenW_ = width, screenH_ = height);
    }
    gl.BindTexture(1, cache_->fontTexture());
    gl.BindVertexArray(vao_);
}

void UiPass::Warm() {
    // Widgets with a plain colour and with a smooth picture.
    GlState& gl = cache_->gl();
    unsigned picture = 0;
    const uint8_t pixels[16] = {};
    glGenTextures(1, &picture);
    gl.BindTexture(0, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Begin(4, 4);
    Style st{};
    vertices_.clear();
    Quad(0, 0, 2, 2, 0, 0, 1, 1, st);
    gl.BindArrayBuffer(buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    sent_.clear();  // the buffer holds the warm-up's quad
    for (unsigned t : {cache_->smoothWhiteTexture(), picture}) {
        gl.BindTexture(0, t);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    }
    vertices_.clear();
    glDeleteTextures(1, &picture);
    // GL may give a later texture this same name, and a binding remembered under it would then be
    // wrongly taken as current.
    gl.Deleted(picture);
}

// Closes the run of vertices added since the last call as one batch under texture_, so it must run
// before texture_ changes. With batchStart_ at 12 and 30 vertices the batch starts at 12 and
// counts 18. An empty run adds no batch.
void UiPass::Flush() {
    const size_t end = vertices_.size();
    if (end > batchStart_)
        batches_.push_back({texture_, static_cast<uint32_t>(batchStart_),
                            static_cast<uint32_t>(end - batchStart_)});
    batchStart_ = end;
}

void UiPass::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  const Style& s) {
    // A negative scale turns the corners over. They are put in order without their uvs, so the
    // picture is not mirrored, and the half sizes below come out positive.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (x1 - x0 < 0.01f || y1 - y0 < 0.01f) return;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // No more than half the shorter side, or the rounded corners would overlap: a 40 by 16
    // rectangle asked for 12 gets 8.
    const float radius = std::min(s.radius, std::min(hw, hh));
    auto vert = [&](float x, float y, float u, float v) {
        Vertex vx{};
        vx.x = x;
        vx.y = y;
        vx.u = u;
        vx.v = v;
        std::memcpy(vx.rgba, s.rgba, 4);
        vx.shape[0] = x - cx;
        vx.shape[1] = y - cy;
        vx.shape[2] = hw;
        vx.shape[3] = hh;
        vx.style[0] = s.mode;
        vx.style[1] = s.mode > 0.5f ? s.bold : radius;
        vx.style[2] = s.fill;
        vx.style[3] = s.outline;
        vertices_.push_back(vx);
    };
    // Two triangles along one diagonal, six vertices in full because the draws use no index
    // buffer.
    vert(x0, y0, u0, v0);
    vert(x1, y0, u1, v0);
    vert(x1, y1, u1, v1);
    vert(x0, y0, u0, v0);
    vert(x1, y1, u1, v1);
    vert(x0, y1, u0, v1);
}

namespace {
void ToScreen(const UiPass::Frame& f, const eng::Rect& r, float& x0, float& y0, float& x1,
              float& y1) {
    // With ax 2 and bx 10, a rectangle at 5 of width 20 spans 20 to 60. A negative ax leaves x0
    // above x1, which Quad and Text put in order.
    x0 = f.ax * r.x + f.bx;
    x1 = f.ax * (r.x + r.width) + f.bx;
    y0 = f.ay * r.y + f.by;
    y1 = f.ay * (r.y + r.height) + f.by;
}

void SetRgba(uint8_t out[4], eng::Color c, float alpha) {
    out[0] = UnitToByte(c.r);
    out[1] = UnitToByte(c.g);
    out[2] = UnitToByte(c.b);
    out[3] = UnitToByte(c.a * alpha);
}
}  // namespace

void UiPass::Image(eng::GameObject& o, const Frame& f, float alpha) {
    auto* img = o.GetComponent<eng::Image>();
    if (!img || !img->enabled()) return;
    eng::Color c = img->color;
    if (auto* b = o.GetComponent<eng::Button>()) {
        if (!b->interactable)
            c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a * 0.6f};
        else if (b->pressed())
            c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
    }
    if (c.a * alpha <= 0.002f) return;
    GpuTexture* tex = cache_->TextureFor(img->sprite);
    const unsigned texture = tex ? tex->id : cache_->smoothWhiteTexture();
    if (texture != texture_) {
        // The vertices so far belong to the old picture, so they are closed off before texture_
        // moves on.
        Flush();
        texture_ = texture;
    }
    float x0, y0, x1, y1;
    ToScreen(f, f.rect, x0, y0, x1, y1);
    Style s{};
    SetRgba(s.rgba, c, alpha);
    s.radius = img->cornerRadius * std::fabs(f.ax);
    float u1 = 1, v1 = 1;
    if (img->type == eng::ImageType::Filled) {
        const float fill = eng::Clamp01(img->fillAmount);
        if (fill <= 0) return;
        if (img->fillMethod == eng::FillMethod::Horizontal) {
            // The uv is cut along with the rectangle so the picture is uncovered, not squeezed:
            // 0.25 of a 200 pixel bar is 50 wide and shows the left quarter of its picture.
            x1 = x0 + (x1 - x0) * fill;
            u1 = fill;
        } else if (img->fillMethod == eng::FillMethod::Vertical) {
            y1 = y0 + (y1 - y0) * fill;
            v1 = fill;
        } else {
            // The quad keeps its full size; mode -1 has the shader drop the pixels beyond the
            // angle.
            s.mode = -1;
            s.fill = fill;
        }
    }
    Quad(x0, y0, x1, y1, 0, 0, u1, v1, s);
}

void UiPass::Text(eng::GameObject& o, const Frame& f, float alpha) {
    auto* t = o.GetComponent<eng::Text>();
    if (!t || !t->enabled() || t->text.empty() || !font_ || !font_->loaded() || !drawText_) return;
    if (t->color.a * alpha <= 0.002f) return;
    float x0, y0, x1, y1;
    ToScreen(f, f.rect, x0, y0, x1, y1);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const float px = t->fontSize * std::fabs(f.ay);
    if (px < 2) return;
    const float k = px / static_cast<float>(Font::kBaseSize);
    const float maxWidth = x1 - x0;

    // Lines: at "\n", and where a line would leave its rectangle.
    struct Metrics final : eng::TextMetrics {
        Font& font;
        float k;
        Metrics(Font& f, float scale) : font(f), k(scale) {}
        float Advance(uint32_t cp) override { return font.Get(cp).advance * k; }
    } metrics(*font_, k);
    eng::TextLine lines[eng::kMaxTextLines];
    const std::string& s = t->text;
    const int count = eng::BreakLines(s, maxWidth, metrics, lines, eng::kMaxTextLines);

    const float lineH = font_->lineHeight() * k;
    const float blockH = lineH * static_cast<float>(count);
    const int a = static_cast<int>(t->alignment);
    // Alignment 5 gives row 1 and col 2: middle right.
    const int row = a / 3, col = a % 3;  // 0 upper, 1 middle, 2 lower; 0 left, 1 centre, 2 right
    // y grows upward, so lines run down from top. For a rectangle from 100 to 200 and a block of
    // 40, top is 200, 170 or 140.
    float top = row == 0 ? y1 : (row == 1 ? (y0 + y1) / 2 + blockH / 2 : y0 + blockH);
    const float ascent = font_->ascender() * k;
    // Text draws with any picture bound: it never breaks a batch.
    Style st{};
    eng::Color c = t->color;
    SetRgba(st.rgba, c, alpha);
    st.mode = 1;
    st.bold = t->bold ? 0.07f : 0.0f;
    // Small text gets a relatively wider outline, in distance field units: 0.15 at 40 pixels, 0.2
    // at 20, and no more than that below.
    st.outline = t->outline ? std::min(0.2f, 0.1f + 2.0f / std::max(px, 1.0f)) : 0.0f;
    const float inv = 1.0f / static_cast<float>(Font::kAtlasSize);
    for (int l = 0; l < count; ++l) {
        const eng::TextLine& ln = lines[l];
        float pen = col == 0 ? x0 : (col == 1 ? (x0 + x1) / 2 - ln.width / 2 : x1 - ln.width);
        const float baseline = top - ascent - lineH * static_cast<float>(l);
        for (size_t j = ln.begin; j < ln.end;) {
            const uint32_t cp = NextCodepoint(s, j);
            const Glyph g = font_->Get(cp);
            if (g.aw > 0) {
                const float gx0 = pen + g.left * k, gy1 = baseline + g.top * k;
                const float gx1 = gx0 + static_cast<float>(g.aw) * k,
                            gy0 = gy1 - static_cast<float>(g.ah) * k;
                // The quad's bottom takes the larger v, ay + ah: the atlas runs downward while the
                // screen runs upward.
                Quad(gx0, gy0, gx1, gy1, static_cast<float>(g.ax) * inv,
                     static_cast<float>(g.ay + g.ah) * inv, static_cast<float>(g.ax + g.aw) * inv,
                     static_cast<float>(g.ay) * inv, st);
            }
            pen += g.advance * k;
        }
    }
}

void UiPass::Node(eng::GameObject& o, const Frame& parent) {
    if (!o.activeSelf()) return;
    Frame f = parent;
    if (auto* rt = o.GetComponent<eng::RectTransform>()) {
        // The rectangle stays in unscaled units, and so do the children's placed in it; the scale
        // travels in ax, ay, bx and by.
        f.rect = eng::PlaceRect(*rt, parent.rect, area_);
        const float pivX = f.rect.x + f.rect.width * rt->pivot.x;
        const float pivY = f.rect.y + f.rect.height * rt->pivot.y;
        // The element's scale (and a pressed button's) acts about its pivot.
        eng::Vec3 sc = o.transform().localScale();
        if (auto* b = o.GetComponent<eng::Button>(); b && b->pressed() && b->interactable)
            sc = sc * 0.95f;
        if (sc.x == 0 || sc.y == 0) return;
        // Keeps the pivot where the parent's frame puts it. With parent.ax 2, parent.bx 10, pivX
        // 50 and a scale of 0.5, ax is 1 and bx is 60, so the pivot lands on 110, as 2 × 50 + 10
        // does.
        f.bx = parent.ax * pivX * (1 - sc.x) + parent.bx;
        f.ax = parent.ax * sc.x;
        f.by = parent.ay * pivY * (1 - sc.y) + parent.by;
        f.ay = parent.ay * sc.y;
    }
    // Groups multiply down the tree: 0.5 inside 0.5 shows at 0.25.
    if (auto* g = o.GetComponent<eng::CanvasGroup>(); g && g->enabled()) f.alpha *= g->alpha;
    if (f.alpha <= 0.002f) return;
    // Picture, then text, then children: with the depth test off, what is added later covers what
    // came before.
    Image(o, f, f.alpha);
    Text(o, f, f.alpha);
    const eng::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        eng::GameObject& child = t.GetChild(i)->gameObject();
        if (child.GetComponent<eng::Canvas>()) continue;  // drawn on its own
        Node(child, f);
    }
}

void UiPass::Draw(eng::World& world, int width, int height, FrameStats& stats) {
    stats_ = &stats;
    const auto& listed = eng::SceneList::Of<eng::Canvas>(world).Ordered();
    // Sorted in a copy, so the scene's own list keeps its order; the member's storage is used
    // again next frame.
    canvases_.assign(listed.begin(), listed.end());
    if (canvases_.empty()) return;
    // Canvases by sorting order, scene order within one (an insertion sort:
    // stable and without a buffer).
    for (size_t i = 1; i < canvases_.size(); ++i) {
        eng::Component* c = canvases_[i];
        const int order = static_cast<eng::Canvas*>(c)->sortingOrder;
        size_t j = i;
        // Strictly greater, so equal orders are not passed over one another: 2, 0, 1, 0 becomes 0,
        // 0, 1, 2 with the two zeros in scene order.
        while (j > 0 && static_cast<eng::Canvas*>(canvases_[j - 1])->sortingOrder > order) {
            canvases_[j] = canvases_[j - 1];
            --j;
        }
        canvases_[j] = c;
    }
    // A starting picture, since text takes whatever texture_ holds and may come before the first
    // image.
    texture_ = cache_->smoothWhiteTexture();
    vertices_.clear();
    batches_.clear();
    batchStart_ = 0;
    for (eng::Component* c : canvases_) {
        auto* canvas = static_cast<eng::Canvas*>(c);
        Frame f;
        area_ = canvas->AreaFor(width, height, world.input().safeArea);
        f.rect = area_.window;
        const float scale = canvas->ScaleFor(width, height);
        const eng::Vec2 off = canvas->OffsetFor(width, height);
        f.ax = f.ay = scale;
        f.bx = off.x;
        f.by = off.y;
        eng::GameObject& o = canvas->gameObject();
        if (auto* g = o.GetComponent<eng::CanvasGroup>(); g && g->enabled()) f.alpha = g->alpha;
        Image(o, f, f.alpha);
        Text(o, f, f.alpha);
        const eng::Transform& t = o.transform();
        for (int i = 0; i < t.childCount(); ++i) Node(t.GetChild(i)->gameObject(), f);
    }
    // The last run has no change of picture to close it.
    Flush();
    // Glyphs made while laying out the frame go up before it is drawn.
    cache_->UploadGlyphs(font_);
    Begin(static_cast<float>(width), static_cast<float>(height));
    GlState& gl = cache_->gl();
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    // A still screen sends nothing and draws from the buffer as it stands. The sizes are compared
    // first, which also keeps memcmp within both lists; sent_ must match the buffer, so Init and
    // Warm clear it.
    if (vertices_.size() != sent_.size() ||
        (bytes > 0 && std::memcmp(vertices_.data(), sent_.data(), bytes) != 0)) {
        gl.BindArrayBuffer(buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices_.data(),
                     GL_DYNAMIC_DRAW);
        cache_->Sent(bytes);
        sent_ = vertices_;
    }
    for (const Batch& b : batches_) {
        gl.BindTexture(0, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats_->drawCalls;
        ++stats_->uiDraws;
        stats_->triangles += b.count / 3;
        stats_->uiTriangles += b.count / 3;
    }
}

}  // namespace sdl
