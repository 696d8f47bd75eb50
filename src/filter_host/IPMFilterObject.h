// The filter adapter: runs one filter of the module inside the preview, through the
// instance's callback record, and limits its effect by the filter's control points: every
// filtered rectangle is blended with its source through the control-point mask.
//
// Caching by generation: the prepare generation grows when the filter was prepared with
// changed parameters, the mask generation when the control points or the base effect
// changed. Each IPMFilterBuffer remembers the generations of the output and the mask it
// holds, so a fill filters again only after a parameter change, masks again only after a
// point change, and otherwise only blends. A generation is recorded only after its step
// succeeded, so a failed step is tried again on the next fill.
//
// Threads: FillBuffer runs on the preview's worker, everything else on the GUI thread.
// PrepareImage replaces what FillBuffer reads, so it runs only between jobs: the preview
// settles the job in flight before it prepares (FilterThreadManager::SettleJobInFlight).
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/ControlPointMask.h"
#include "filter_interface/FilterInterface.h"
#include "preview/FilterObject.h"

class DynamicParametersHostIPM;
class IPMFilterBuffer;
class ParamObject;

// The pixel type a filter runs on for an image of `mode`: grey, RGB, CMYK and Lab at 8 bits
// give RGB (3), their 16-bit forms RGB16 (11), anything else -1.
int SupportedPixelType(int mode);

// Tells FillBuffer that the filter data came from this adapter.
class IPMFilterData : public FilterData {
    wxDECLARE_DYNAMIC_CLASS(IPMFilterData);

public:
    explicit IPMFilterData(int id = 1) : FilterData(id) {}
};

class IPMFilterObject : public FilterObjectPreview {
public:
    static constexpr int kKind = 5;  // planar rows: every channel a plane of its own
    // Percent of "SliderBaseEffect" that leaves the filter's whole effect everywhere.
    static constexpr int kFullEffect = 100;

    IPMFilterObject(FilterInterface* instance, DynamicParameters* parameters, const wxSize& imageSize,
                    const wxRect& region, int pixelType, const wxString& classId);
    ~IPMFilterObject() override;

    wxRect& GetSourceRect(wxRect& out, const wxRect& rect, int scale) override;
    int GetKind() override { return kKind; }
    bool IsPixelTypeSupported(int mode) override;
    int SelectPixelType(int imageMode) override;
    int ProcessRect(int scale, const wxRect& sourceRect, int sourcePixelStride, int sourceRowStride,
                    int sourcePlaneStride, const void* source, const wxRect& destRect, int destPixelStride,
                    int destRowStride, int destPlaneStride, void* dest, FilterData* data) override;
    FilterData* CreateFilterData(int id) override { return new IPMFilterData(id); }
    int FillBuffer(PreviewBufferFiltered* buffer, FilterData* data) override;
    int PrepareImage(PreviewBuffer* source, int flag) override;
    int UpdateHistogram(PreviewBuffer* buffer) override;
    PreviewBuffer* CreateFilteredBuffer(const wxRect& rect, int scale, int imageMode, const wxRect& sourceRect,
                                        PreviewBuffer* source, FilterData* data, ColourConverter* converter) override;
    int EstimateCost(FilterData*) override { return 0; }

    const wxString& GetClassId() const { return classId_; }
    FilterInterface* GetInstance() const { return instance_; }
    int GetControlPointCount() const { return static_cast<int>(points_.size()); }
    const MaskControlPoint* GetControlPoints() const { return points_.empty() ? nullptr : points_.data(); }
    float GetBaseOpacity() const { return baseOpacity_; }
    int GetMaskGeneration() const { return maskGeneration_; }
    int GetPrepareGeneration() const { return prepareGeneration_; }
    // What the last PrepareImage answered (IPM_NO_MEMORY: the filter's or the adapter's
    // memory could not be had).
    int LastPrepareStatus() const { return lastPrepareStatus_; }

    // Whether a bound parameter of the filter differs from the snapshot of the last
    // successful prepare; the differing values go to `pending`, for CommitSnapshot.
    struct PendingValue {
        wxString name;
        std::unique_ptr<ParamObject> value;
    };
    bool HaveParametersChanged(std::vector<PendingValue>* pending);
    // The control points and base effect as the parameter set holds them. Status 2 for a
    // negative count (no points then). changed: they differ from the adapter's.
    int ReadControlPoints(std::vector<MaskControlPoint>& points, float& baseOpacity, bool& changed) const;

private:
    // The bodies of PrepareImage, FillBuffer and ProcessRect. Their work buffers and masks
    // take memory an image's or a tile's size decides; the public forms answer
    // IPM_NO_MEMORY when it cannot be had, as a filter does, so that no exception reaches
    // the preview's or the OK run's threads.
    int PrepareImageSteps(PreviewBuffer* source);
    int FillBufferSteps(PreviewBufferFiltered* buffer, FilterData* data);
    int ProcessRectSteps(int scale, const wxRect& sourceRect, int sourceRowStride, int sourcePlaneStride,
                         const void* source, const wxRect& destRect, int destRowStride, int destPlaneStride,
                         void* dest);
    // The one-tile wraps of caller memory that ProcessRect works on.
    ImageBuffer* WrapMemory(const wxRect& rect, int width, int height, int rowStride, int planeStride,
                            const void* data) const;
    // No points and the whole base effect: the mask is full everywhere, and the blend
    // gives the filtered pixels unchanged.
    bool IsFullEffect() const { return points_.empty() && baseOpacity_ == 1.0f; }
    int ColourType() const;

    FilterInterface* instance_;
    wxString classId_;
    std::vector<MaskControlPoint> points_;
    float baseOpacity_ = 1.0f;
    int maskGeneration_ = 0;
    int prepareGeneration_ = 0;
    int lastPrepareStatus_ = 0;
    std::unique_ptr<DynamicParametersHostIPM> snapshot_;
};
