#pragma once
// The shortest decimal that reads back as the same float, as a double
// (0.167 for the float nearest 0.167, not 0.16699999...): std::to_chars where
// the library has its floating forms, a search over precisions where it does
// not (the web toolchain's libc++ 13) or where its tables cost too much room
// (the phone library, LANES_FLOAT_BY_SEARCH). Both find the same number.
namespace eng {

double ShortestDecimal(float f);

}  // namespace eng
