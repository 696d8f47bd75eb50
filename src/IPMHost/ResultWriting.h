// Writing a rendered result over its image file, in the file's own container, with the
// resolution, colour profile and metadata of the working copy carried over.
#pragma once

#include "platform/Imaging.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The rendered result: interleaved rows (grey or R, G, B; 8 or 16 bits, native order).
struct ResultImage {
    imaging::Container container = imaging::Container::Unknown;
    int width = 0, height = 0;
    double horizontalResolution = 72, verticalResolution = 72;
    int channels = 3;        // 1 or 3
    int bytesPerSample = 1;  // 1 or 2
    size_t stride = 0;       // bytes per row
    const uint8_t* pixels = nullptr;
};

enum class SaveOutcome {
    Saved,
    WriteProtected,  // the file (or its folder) may not be written: nothing was touched; Retry may work
    WriteFailed,     // writing failed: the file is still exactly as it was
};

// The localization key of the message the batch dialog shows; empty for Saved.
const char* SaveOutcomeMessageKey(SaveOutcome o);

// Test seams: make one step fail as a real failure there would.
struct SaveFaults {
    int failEncodeAtRow = -1;        // the pixel source fails at this row
    bool failMetadata = false;       // the metadata copy fails
    bool failBeforeReplace = false;  // the last step before the file is replaced fails
    bool damageFirstWrite = false;   // the first file written is damaged after its metadata went in
};

// Writes the result over `sourcePath`. Colour profiles and metadata come from
// `backupPath` (the working copy; when empty, from the file itself, which is still
// intact then) and, like the thumbnail, are best effort.
// The result goes to a new file in the same folder that replaces the original only
// when it is complete and flushed, so a failure never touches the original.
SaveOutcome SaveResult(const imaging::ImagingFactory* factory, const ResultImage& result,
                       const std::string& sourcePath, const std::string& backupPath, std::string* message,
                       const SaveFaults* faults = nullptr);

// The path under which a metadata item named `name` below `parent` is written when
// metadata is copied item by item; empty when the item is not copied.
std::optional<std::string> BuildMetadataPath(const std::string& parent, const std::string& name, bool jpeg);
