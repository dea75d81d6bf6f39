#pragma once
// The characters' outfit pictures: a 4×4 grid of colour cells that the body
// parts' texture coordinates point into, so swapping the picture re-dresses
// the whole model.
#include <array>
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"

namespace scene::art {

enum class Cell : int {
    Skin,
    Hair,
    Top,
    TopStripe,
    Bottoms,
    Legs,
    Shoes,
    Soles,
    Dark,
    Cheek,
    Ribbon,
    PackBody,
    PackMetal,
    Flame,
    White,
    Belt,
    Count
};

// The texture coordinate of a cell's centre.
eng::Vec2 CellUv(Cell c);

using Outfit = std::array<eng::Color, static_cast<size_t>(Cell::Count)>;

// Outfits 0 to 2 (the characters that share the first model) and 3 (the
// second model).
const Outfit& OutfitColors(int index);
std::shared_ptr<eng::Texture> MakeOutfitTexture(int index);

// A soft round blob, opaque in the middle, clear at the edge.
std::shared_ptr<eng::Texture> MakeBlobTexture();

}  // namespace scene::art
