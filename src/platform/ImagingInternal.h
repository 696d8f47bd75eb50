// The codec entry points the imaging facade calls; not for use outside src/platform.
#pragma once

#include "platform/CodecSupport.h"

#include <string>

namespace imaging::detail {

Status OpenJpeg(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);
Status OpenPng(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);
Status OpenTiff(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);
Status OpenBmp(std::shared_ptr<ByteSource> src, const DecodeLimits& lim, std::unique_ptr<Decoder>* out);

Status EncodeJpeg(int fd, const FrameToEncode& f, const EncoderOptions& o);
Status EncodePng(int fd, const FrameToEncode& f, const EncoderOptions& o);
Status EncodeTiff(int fd, const FrameToEncode& f, const EncoderOptions& o);
Status EncodeBmp(int fd, const FrameToEncode& f, const EncoderOptions& o);

// Copies the still valid ancillary chunks (text, EXIF, XMP, time, colour encoding) of
// one PNG file into another, which is rewritten in place.
bool CarryPngChunks(const std::string& fromPath, const std::string& toPath, std::string* error);

}  // namespace imaging::detail
