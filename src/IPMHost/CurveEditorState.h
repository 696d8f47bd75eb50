// What a curve editor's change hands to the parameters: one channel's points and its
// sampled table.
#pragma once

#include "IPMHost/ControlChanges.h"

class SplineControl;

// Channel `channel`'s points (x and y truncated to integers) and its curve sampled into
// 2048 values with their range; empty for a channel the editor does not have.
CurveState CurveStateOf(const SplineControl& editor, int channel);
