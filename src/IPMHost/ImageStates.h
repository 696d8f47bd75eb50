// Every image keeps its own settings: a block with the whole parameter set, the chosen
// filter ("SelectedFilter") and its control points among them. An image the user never
// looked at takes the settings of the image shown, without control points (their places
// belong to another photo), when it is first shown or at OK.
#pragma once

#include "IPMHost/HostImages.h"

#include <wx/string.h>

class DynamicParameters;

class ImageStates {
public:
    ImageStates(DynamicParameters* parameters, ImageParametersList* list) : params_(parameters), list_(list) {}

    // Stores the parameters in the image's block.
    void StoreBlock(int index);
    // Leaving an image: its block is stored and every control point leaves the set, so the
    // next image starts without overlay objects.
    void SaveImageState(int index);
    // Coming to an image: a displayed image gets its own block back; a first showing keeps
    // the settings on screen (without control points) and stores them as its block.
    // Answers the filter to select (the block's "SelectedFilter").
    wxString ShowImageState(int index);
    // Images appended to the list (a later start): they take the settings on screen, as
    // every image does when the list was empty before.
    void OnImagesAdded(int oldCount);
    // Before the OK run: the shown image's block holds exactly what is on screen, and every
    // image never shown gets the shown settings without control points.
    void PrepareRun(int currentIndex);

private:
    // The block of the settings on screen without any control point.
    std::vector<uint8_t> ShownSettingsWithoutPoints() const;
    ImageListEntry* Entry(int index) const;

    DynamicParameters* params_;
    ImageParametersList* list_;
};

// The flat form of a parameter set, as an image's block holds it.
std::vector<uint8_t> WriteParameterBlock(const DynamicParameters& parameters);
bool ReadParameterBlock(DynamicParameters& parameters, const std::vector<uint8_t>& block, bool notify);
