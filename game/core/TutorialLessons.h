#pragma once

// The three moves a newcomer is taught, and which of them she has made after
// their hint, kept in the preference store so that a run that ends first
// teaches the missing ones again. While the tutorial is on ("Tutorial" 0)
// and a lesson is missing, the track opens with a stretch laid for the
// lessons: nothing stands on it but what the tutorial puts there.
struct TutorialLessons {
    enum Lesson : int {
        Jump = 1,
        Roll = 2,
        Lane = 4,
        // Not a move: how to steer with her device, shown once at the start.
        Steer = 8,
    };
    static constexpr int kMoves = Jump | Roll | Lane;
    static constexpr const char* kKey = "TutorialLessons";

    // Where the lessons stand: the first this far past the start of the
    // track, each next this much further on (with one place to spare, for a
    // lesson that has to be given again).
    static constexpr float kFirstLesson = 280;
    static constexpr float kSpacing = 160;

    // The tutorial is on: "Tutorial" is 0 or missing.
    static bool On();
    // The lessons learnt (bits of Lesson).
    static int Learnt();
    static void Learn(Lesson l);
    // Moves still to teach (none once the tutorial is off).
    static int Missing();
    static int Count(int lessons);
    // How long the stretch laid for `missing` lessons is, from the start of
    // the track.
    static float OpeningLength(int missing);
};
