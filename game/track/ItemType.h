#pragma once
#include <cstdint>

// The content of one cell of an obstacle block. The numbers are stored in
// block templates, so they are fixed.
enum class ItemType : int32_t {
    None = 0,
    Train = 1,
    SlantTrain = 2,
    Barigade = 3,
};

const char* ItemTypeName(ItemType t);
