// The value range the slider and the potentiometer keep: a minimum strictly below a maximum, and values
// clamped into it.
#pragma once

namespace tern2d {
namespace extension {

// `value` clamped into [minimum, maximum]; a value that is not a number gives the minimum.
float clampToRange(float value, float minimum, float maximum);

// Where `value` lies from minimum (0) to maximum (1); 0 for an empty range.
float fractionOfRange(float value, float minimum, float maximum);

// Sets the minimum, moving the maximum above it when it reaches it. A non-finite minimum is refused and
// logged as `caller`'s: false, nothing changed.
bool setRangeMinimum(float &minimum, float &maximum, float newMinimum, const char *caller);

// Sets the maximum, moving the minimum below it when it reaches it. A non-finite maximum is refused and
// logged as `caller`'s: false, nothing changed.
bool setRangeMaximum(float &minimum, float &maximum, float newMaximum, const char *caller);

} // namespace extension
} // namespace tern2d
