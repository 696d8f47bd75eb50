// Curve tables sampled from a spline, for the filter module, which must not see wx.
#pragma once

// The film-type filters' curve tables: n points (x, y pairs in ascending x) in a 160 x 160
// box, flat beyond the outer points, sampled into `size` entries that grow upwards.
void ComputeSplineTable(int n, const double* points, int size, double* table);
