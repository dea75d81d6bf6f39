/*
 * Stores the learnt lessons as bits of one saved integer and derives from them what is left to
 * teach.
 */
#include "game/core/TutorialLessons.h"

#include "engine/prefs/PlayerPrefs.h"

bool TutorialLessons::On() {
    return eng::PlayerPrefs::GetInt("Tutorial", 0) == 0;
}

int TutorialLessons::Learnt() {
    return eng::PlayerPrefs::GetInt(kKey, 0);
}

void TutorialLessons::Learn(Lesson l) {
    const int now = Learnt();
    if ((now & l) == 0) eng::PlayerPrefs::SetInt(kKey, now | l);
}

// With Jump and Steer learnt (9), 7 & ~9 leaves 6: Roll and Lane. Steer is outside kMoves and
// never counts as missing.
int TutorialLessons::Missing() {
    return On() ? kMoves & ~Learnt() : 0;
}

int TutorialLessons::Count(int lessons) {
    int n = 0;
    for (int bit : {Jump, Roll, Lane}) n += (lessons & bit) != 0;
    return n;
}

// Two missing lessons give 280 + 2 * 160 + 40 = 640.
float TutorialLessons::OpeningLength(int missing) {
    const int n = Count(missing);
    // The last lesson's obstacle (a train piece) with room after it.
    return n == 0 ? 0 : kFirstLesson + kSpacing * static_cast<float>(n) + 40;
}
