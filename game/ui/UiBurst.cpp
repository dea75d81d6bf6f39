#include "game/ui/UiBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

ENG_DEFINE_COMPONENT(UiBurst) {}

void UiBurst::OnEnable() {
    t_ = 0;
    Place(0);
}

void UiBurst::Update() {
    // On unscaled time: it plays the same over a paused run.
    t_ += eng::Time::unscaledDeltaTime();
    Place(std::min(t_ / duration, 1.0f));
}

void UiBurst::Place(float k) {
    const float out = 1 - (1 - k) * (1 - k);  // fast, then slowing
    const size_t n = sparks.size();
    for (size_t i = 0; i < n; ++i) {
        eng::GameObject* s = sparks[i].get();
        if (!s) continue;
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        // Every other spark flies a little shorter, so the ring reads as a burst.
        const float r = reach * out * (i % 2 ? 0.72f : 1.0f);
        if (auto* rt = s->GetComponent<eng::RectTransform>())
            rt->anchoredPosition = {std::cos(a) * r, std::sin(a) * r};
        const float size = 1.0f - 0.6f * k;
        s->transform().SetLocalScale({size, size, 1});
        if (auto* img = s->GetComponent<eng::Image>()) img->color.a = 1 - k * k;
    }
}
