// The process-wide colour state of the preview: the current image's colour profile,
// whether that image is grey, and the display's profile. Every change raises
// ColourProfileGeneration(), so each consumer rebuilds its transform exactly once.
// GUI thread only: the state has no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class wxWindow;

// A colour context: one ICC profile, shared by reference count. It is immutable, so a
// holder may keep it after the state has moved on.
class ColorContext {
public:
    explicit ColorContext(std::vector<uint8_t> icc) : icc_(std::move(icc)) {}
    static std::shared_ptr<const ColorContext> Make(std::vector<uint8_t> icc) {
        return std::make_shared<const ColorContext>(std::move(icc));
    }
    const std::vector<uint8_t>& Profile() const { return icc_; }

private:
    std::vector<uint8_t> icc_;
};
using ColorContextRef = std::shared_ptr<const ColorContext>;

// Stores a copy of `length` profile bytes (none when bytes is null or length 0) with the
// grey flag; the image colour context is left as it is.
void SetImageColorProfile(const void* bytes, int length, bool grey);
// Holds `context` (a reference is kept; null clears it) and its grey flag; drops the bytes.
void SetImageColorContext(ColorContextRef context, bool grey);
// The held image context, without adding a reference (null when none).
const ColorContext* GetImageColorContext();
// Holds the display's context (null: the display is taken as sRGB).
void SetDisplayColorContext(ColorContextRef context);
// Starts at 1; every setter raises it by one, even when nothing changed.
int ColourProfileGeneration();

// What a consumer builds its transform from.
struct ColourStateView {
    // The image's profile: the context's when there is one, else the bytes; empty = untagged.
    const std::vector<uint8_t>* imageProfile;
    bool grey;
    const std::vector<uint8_t>* displayProfile;  // empty = no display profile set
};
ColourStateView CurrentColourState();

// Reads the display profile of the monitor that shows `mainWindow` (or of the first
// monitor when null) and sets it as the display context: an RGB profile the display
// server announces, else sRGB. Called once at start-up, after the main window exists.
void InitDisplayColorContext(const wxWindow* mainWindow);
