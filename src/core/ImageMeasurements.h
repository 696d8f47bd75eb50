// Measurements of RGB images that the host offers to filters: the average colour of a
// square window and a four-channel histogram.
#pragma once

#include "core/HistogramData.h"
#include "core/IPMResult.h"
#include "core/ImageBuffer.h"

// Mean of the (2r + 1)^2 window round point (x, y), r = radius truncated; pixels outside the
// image repeat its edge and still count. out[k] in 0..1 for red, green, blue. Always IPM_OK.
// A one-plane buffer gives its grey value in all three.
IPMResult AverageColour(ImageBuffer* buffer, const int point[2], double radius, double out[3]);

// bins[0] counts red, green and blue together, bins[1..3] each plane; every channel is
// normalised to sum 1. 16-bit samples fall into bin value >> 8. Depths other than 24 and 48
// bits per pixel give all-zero bins. Free through record->dispose.
HistogramData* NewHistogram(ImageBuffer* buffer);
void FreeHistogram(HistogramData* record);
// A copy with its own arrays and the same dispose entry; null for null.
HistogramData* CloneHistogram(const HistogramData* record);
