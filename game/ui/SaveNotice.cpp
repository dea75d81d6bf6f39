#include "game/ui/SaveNotice.h"

#include "engine/prefs/PlayerPrefs.h"

using eng::PlayerPrefs;

ENG_DEFINE_COMPONENT(SaveNotice) {}

void SaveNotice::Start() {
    seen_ = PlayerPrefs::StatusSerial();
    Show();
}

// The serial changes only when the store's status does: a frame costs one read.
void SaveNotice::Update() {
    const std::uint32_t serial = PlayerPrefs::StatusSerial();
    if (serial == seen_) return;
    seen_ = serial;
    Show();
}

void SaveNotice::Show() {
    const eng::PrefStatus status = PlayerPrefs::Status();
    if (text) text->text = status.notice;
    // A notice while saving says that things are well again; the store clears it soon.
    if (box) box->SetActive(!status.notice.empty());
}
