/*
 * Hands out rows as notices are enabled and frees them as they are disabled.
 */
#include "game/ui/NoticeStack.h"

#include "engine/ui/Widgets.h"

ENG_DEFINE_COMPONENT(NoticeStack) {}
ENG_DEFINE_COMPONENT(StackedNotice) {}

size_t NoticeStack::Take(StackedNotice& n) {
    // Giving up an old row first keeps a notice from holding two.
    Leave(n);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i]) {
            rows_[i] = &n;
            return i;
        }
    rows_.emplace_back(&n);
    return rows_.size() - 1;
}

void NoticeStack::Leave(const StackedNotice& n) {
    for (eng::Ref<StackedNotice>& r : rows_)
        if (r.get() == &n) r = {};
}

void StackedNotice::Awake() {
    if (auto* rt = gameObject().GetComponent<eng::RectTransform>()) home_ = rt->anchoredPosition;
}

void StackedNotice::OnEnable() {
    NoticeStack* s = stack.get();
    auto* rt = gameObject().GetComponent<eng::RectTransform>();
    if (!s || !rt) return;
    const size_t row = s->Take(*this);
    // Counted from `home_`, not the current position, so repeated showings do not drift: with
    // pitch 90, row 2 lies 180 below home.
    rt->anchoredPosition = home_ - eng::Vec2{0, s->pitch * static_cast<float>(row)};
}

void StackedNotice::OnDisable() {
    if (NoticeStack* s = stack.get()) s->Leave(*this);
}
