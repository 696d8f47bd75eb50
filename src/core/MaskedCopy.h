// Copies a rectangle of one image to a point of another, plane by plane as a channel mask
// selects, converting between 8-bit and 16-bit samples (up: x 256, down: low byte dropped).
//
// Channel mask: bit 0 plane 0, bit 1 plane 1, bit 2 plane 2; exactly 7 copies whole pixels
// through the staging writers, other masks copy plane by plane; higher bits are ignored. A
// grey source has one plane and accepts only masks 0 and 1.
//
// Status: IPM_OUT_OF_BOUNDS (80) when the rectangle or the target leaves its image on any
// side, is not wholly held by the image's tiles, has a width below 1 with a positive height,
// or when the mask names a plane the source or the destination lacks; IPM_UNSUPPORTED_DEPTH
// (83) for a source or destination depth other than 8, 16, 24 or 48 bits per pixel. Nothing
// is written when the status is not IPM_OK.
#pragma once

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"
#include "core/ImageOpArgs.h"
#include "core/ImplementationLevel.h"

IPMResult CopyRectTo(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, const int point[2],
                     unsigned channelMask);
// IPM_OK at once for the same buffer; else to the rectangle's own origin.
IPMResult CopyRect(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, unsigned channelMask);

// CopyRectTo with the pieces handed to the bodies of `level` rather than the process's level,
// so that levels can be compared in one process.
IPMResult CopyRectToAtLevel(int level, ImageBuffer* source, ImageBuffer* destination, const TileRect* rect,
                            const int point[2], unsigned channelMask);

// One piece, lying in one destination tile: pick the level's depth dispatcher.
IPMResult CopyMaskedGrey(ImageOpArgs args);
IPMResult CopyMaskedColor(ImageOpArgs args);

// Depth dispatchers of each level and source kind: pick the body by the sample widths.
IPMResult CopyMaskedGreyPlain(ImageOpArgs args);
IPMResult CopyMaskedGreySse(ImageOpArgs args);
IPMResult CopyMaskedGreySse2(ImageOpArgs args);
IPMResult CopyMaskedColorPlain(ImageOpArgs args);
IPMResult CopyMaskedColorSse(ImageOpArgs args);
IPMResult CopyMaskedColorSse2(ImageOpArgs args);
