#pragma once
#include <string_view>

// Every kind of thing the runner meets, one row each: the tag the scene puts
// on it, whether it ends a run, whether it is a pickup (a hurdle clears a
// pickup that lies in it), and the scene template a script's `spawn` makes
// of it. A new kind is a new row, its art and its effect.
enum class ContactKind {
    SideCollider,   // the flank of a train
    SmallBarigade,  // jumped over
    LargeBarigade,  // rolled under
    Train,
    Car,
    MagnetPower,
    JatPackPower,
    DoubleCoin,
    Coin,
    Alphabet,  // a letter of the day's word
};

struct ContactRow {
    ContactKind kind;
    std::string_view tag;
    bool obstacle = false;
    bool pickup = false;
    std::string_view spawnTemplate = {};  // empty: a script cannot spawn it
};

inline constexpr ContactRow kContacts[] = {
    {ContactKind::SideCollider, "Side Collider", false, false, ""},
    {ContactKind::SmallBarigade, "SmallBarigade", true, false, "SmallBarigade"},
    {ContactKind::LargeBarigade, "LargeBarigade", true, false, "LargeBarigade"},
    {ContactKind::Train, "Train", true, false, "RedTrain"},
    {ContactKind::Car, "Car", true, false, "Car"},
    {ContactKind::MagnetPower, "MagnetPower", false, true, "MagnetPower"},
    {ContactKind::JatPackPower, "JatPackPower", false, true, "JatPackPower"},
    {ContactKind::DoubleCoin, "DoubleCoin", false, true, "DoubleCoin"},
    {ContactKind::Coin, "Coin", false, true, "Coin"},
    {ContactKind::Alphabet, "alphabet", false, true, "Alphabet"},
};

// The row of a tag; nothing for a tag the runner does not react to.
constexpr const ContactRow* ContactByTag(std::string_view tag) {
    for (const ContactRow& r : kContacts)
        if (r.tag == tag) return &r;
    return nullptr;
}

constexpr const ContactRow& Contact(ContactKind k) {
    for (const ContactRow& r : kContacts)
        if (r.kind == k) return r;
    return kContacts[0];
}

// The tag as the scene spells it, null-terminated for the object API.
constexpr const char* TagOf(ContactKind k) {
    return Contact(k).tag.data();
}
