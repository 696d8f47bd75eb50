// The codec entry points the imaging facade calls; not for use outside src/platform.
#pragma once

#include "platform/CodecSupport.h"
#include "platform/Metadata.h"

#include <string>

namespace imaging::detail {

Status OpenJpeg(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);
Status OpenPng(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);
Status OpenTiff(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);
Status OpenBmp(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);

// `writeError` (never null): the system's error of a write to fd that failed.
Status EncodeJpeg(int fd, const FrameToEncode& f, const EncoderOptions& o, int* writeError);
Status EncodePng(int fd, const FrameToEncode& f, const EncoderOptions& o, int* writeError);
Status EncodeTiff(int fd, const FrameToEncode& f, const EncoderOptions& o, int* writeError);
Status EncodeBmp(int fd, const FrameToEncode& f, const EncoderOptions& o, int* writeError);

// Writes the encoded PNG file to fd with the still valid ancillary chunks (text, EXIF,
// XMP, time, colour encoding) of `fromPath` added; a chunk whose CRC does not hold is
// left out. fd is written once, straight from the encoded bytes.
CarryResult WritePngWithChunksOf(const std::string& fromPath, const uint8_t* encoded, size_t size, int fd);

// Written, or WriteFailed with errno: the system's error the write met, and its words.
CarryResult WriteOutcome(bool ok);

}  // namespace imaging::detail
