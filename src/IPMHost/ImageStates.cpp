/*
 * Moves whole parameter sets between the single live set behind params_ and the byte blocks kept
 * by the images. Leaving an image writes its block, coming back reads it, and images not yet shown
 * get the live settings with the points taken out. Because there is only one live set, an image's
 * block must be written before the set is changed for the next image.
 */
#include "IPMHost/ImageStates.h"

#include "IPMHost/ControlPointParameters.h"
#include "core/DynamicParameters.h"
#include "core/ParameterBlock.h"

std::vector<uint8_t> WriteParameterBlock(const DynamicParameters& parameters) {
    ParameterBlock* block = nullptr;
    parameters.WriteBlock("", &block);
    // An empty vector means no block was made; ShowImageState then leaves the settings on screen
    // as they are.
    if (block == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    std::vector<uint8_t> out(bytes, bytes + ParameterBlockAllocatedSize(block));
    ReleaseParameterBlock(block);
    return out;
}

bool ReadParameterBlock(DynamicParameters& parameters, const std::vector<uint8_t>& block, bool notify) {
    // The header and four more bytes must be present before the cast block is asked for its sizes.
    if (block.size() < size_t(kParameterBlockHeaderSize) + 4) return false;
    const auto* b = reinterpret_cast<const ParameterBlock*>(block.data());
    // A block that claims more bytes than it has is not read.
    if (ParameterBlockAllocatedSize(b) > int32_t(block.size()) || ParameterBlockUsedSize(b) + 4 > int32_t(block.size()))
        return false;
    return parameters.ReadBlock(b, notify);
}

ImageListEntry* ImageStates::Entry(int index) const {
    if (list_ == nullptr || index < 0 || size_t(index) >= list_->size()) return nullptr;
    return (*list_)[size_t(index)].get();
}

void ImageStates::StoreBlock(int index) {
    if (ImageListEntry* e = Entry(index)) e->parameterBlock = WriteParameterBlock(*params_);
}

// The order matters: deleting the points first would store a block without them, and the image
// would come back bare.
void ImageStates::SaveImageState(int index) {
    StoreBlock(index);
    ControlPointParameters(params_).DeleteAllPoints();
}

wxString ImageStates::ShowImageState(int index) {
    ImageListEntry* e = Entry(index);
    if (e == nullptr) return params_->GetString("SelectedFilter");
    const bool first = e->firstShowing;
    e->firstShowing = false;
    if (first) {
        // What the user sees is what the image gets; never another photo's control points.
        ControlPointParameters(params_).DeleteAllPoints();
        e->parameterBlock = WriteParameterBlock(*params_);
    } else if (!e->parameterBlock.empty()) {
        ReadParameterBlock(*params_, e->parameterBlock, true);
    }
    return params_->GetString("SelectedFilter");
}

std::vector<uint8_t> ImageStates::ShownSettingsWithoutPoints() const {
    DynamicParametersHostIPM copy;
    // The points are removed from a copy, filled without notification, so the live set keeps its
    // own.
    ReadParameterBlock(copy, WriteParameterBlock(*params_), false);
    ControlPointParameters(&copy).DeleteAllPoints();
    return WriteParameterBlock(copy);
}

void ImageStates::OnImagesAdded(int oldCount) {
    if (list_ == nullptr) return;
    const std::vector<uint8_t> shown = oldCount < 1 ? WriteParameterBlock(*params_) : ShownSettingsWithoutPoints();
    for (size_t i = size_t(std::max(0, oldCount < 1 ? 0 : oldCount)); i < list_->size(); ++i)
        (*list_)[i]->parameterBlock = shown;
}

void ImageStates::PrepareRun(int currentIndex) {
    StoreBlock(currentIndex);
    if (list_ == nullptr) return;
    const std::vector<uint8_t> shown = ShownSettingsWithoutPoints();
    // With image 1 current, image 0 seen earlier and image 2 never shown, only image 2 is
    // overwritten here.
    for (size_t i = 0; i < list_->size(); ++i)
        if (int(i) != currentIndex && (*list_)[i]->firstShowing) (*list_)[i]->parameterBlock = shown;
}
