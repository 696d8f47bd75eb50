// Writing a rendered result over its image file, in the file's own container, with the
// resolution, colour profile and metadata of the working copy carried over.
#pragma once

#include "core/ThreadStart.h"
#include "platform/Imaging.h"
#include "platform/SafeFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// When the pixels are still being rendered: waits until the first `rows` rows are final
// and answers how many are (at least `rows`); negative when they never will be (the save
// then fails, the file untouched). Empty: every row is final.
using RowsReady = std::function<int(int rows)>;

enum class SaveOutcome {
    Saved,
    WriteProtected,        // the file may not be written: nothing was touched; Retry may work
    FolderRefusesNewFile,  // its folder takes no new file, or no rename of one over the file (rights,
                           // an immutable folder, a read-only mount): the file is as it was, but a new
                           // file the folder would not let go may be left beside it (`leftBehind`);
                           // Retry may work
    OnlyOwnerMayReplace,   // its folder is shared (the sticky bit) and the file another user's: only
                           // that user may replace it there; Retry cannot work until that changes
    WriteFailed,           // writing failed: the file is still exactly as it was
    ChangedOnDisk,         // the file is no longer the version the result was made from: it is kept
    NoMemory,              // memory the save needs (the encode's, the metadata's, the thumbnail's)
                           // could not be had: the file is still exactly as it was
    ProfileRefused,        // the encoder will not write the photo's colour profile (one libpng
                           // reads but calls out of range): the file is still exactly as it was
};

// The localization key of the message the batch dialog shows; empty for Saved.
const char* SaveOutcomeMessageKey(SaveOutcome o);

// Test seams: make one step fail as a real failure there would.
struct SaveFaults {
    int failEncodeAtRow = -1;        // the pixel source fails at this row
    bool failMetadata = false;       // the metadata copy fails
    bool failBeforeReplace = false;  // the last step before the file is replaced fails
    bool damageFirstWrite = false;   // the first file written is damaged after its metadata went in
    bool failClose = false;          // closing the new file fails, as on a full network share
    int writeError = 0;              // writing the new file fails with this system error (ENOSPC,
                                     // EDQUOT, EFBIG, EROFS, EIO), as a full disk, a quota, a
                                     // file too large, a disk made read-only or pulled out would
    mutable int writeProtected = 0;  // the next this many saves find the file write-protected
    mutable int ownersOnly = 0;      // the next this many saves find the file another user's in a
                                     // shared folder, which only that user may replace
    ThreadStartFaults* threads = nullptr;  // the run's thread starts (render, save, thumbnail) fail
    // Called with the new file's path once it is made, before anything is written to it (a
    // test locks the folder there, as a user might while the picture is written).
    std::function<void(const std::string& newFile)> newFileMade = nullptr;
};

// What a save tells besides its outcome and its message.
struct SaveReport {
    // The system's error (errno) behind a failed save: ENOSPC where the disk is full, EDQUOT
    // past the user's quota, EFBIG past the largest file of the file system, EROFS on a
    // read-only disk, EIO where the disk failed (a card pulled out), EACCES ...; 0 where the
    // failure was none of the system's (the encoder, the read-back, the file changed on disk).
    int error = 0;
    // New files their folders would not let go (locked while they were written), held open,
    // to be removed once the folders allow it.
    std::vector<platform::LeftBehindFile> leftBehind;
    // Why a new file went without its note (FileReplacer::NewFileUnnoted); 0: each was noted.
    int unnoted = 0;
    // Where the disk or the quota had no room (ENOSPC, EDQUOT): the bytes the save takes on
    // the photo's disk besides the photo (its new file with its metadata, and a TIFF's encoded
    // copy held there while it is written), so that the user can be told how much room to
    // make. 0: not known.
    uint64_t room = 0;
};

// Writes the result over `sourcePath`. Colour profiles and metadata come from
// `backupPath` (the working copy; when empty, from the file itself, which is still
// intact then). Metadata the container cannot take, and the thumbnail, are left out
// rather than the picture; a write that fails (a full disk) fails the save.
// The result is encoded in memory, its metadata added there, and written once to a new
// file in the same folder that replaces the original only when it is complete, flushed
// and read back, so a failure never touches the original. With `original`, the file is
// replaced only while it is still that version (the one its working copy was made from).
// `report` receives the cause of a failure, and a new file that its folder would not let go
// of (added to its list).
SaveOutcome SaveResult(const imaging::ImagingFactory* factory, const ResultImage& result,
                       const std::string& sourcePath, const std::string& backupPath, std::string* message,
                       const SaveFaults* faults = nullptr, const RowsReady& rowsReady = nullptr,
                       const platform::FileIdentity* original = nullptr, SaveReport* report = nullptr);
