#include "game/progression/_DailyChallengeManager.h"

ENG_DEFINE_COMPONENT(_DailyChallengeManager) {
    ENG_METHOD(UpdateIndexValue);
    ENG_METHOD(Initialize_Challenge_Data);
}

void _DailyChallengeManager::UpdateIndexValue(int) {}
void _DailyChallengeManager::Initialize_Challenge_Data() {}
