// The pictures of a filter's image combobox: N bitmaps loaded from consecutive resource
// ids and shown through the bitmap parameters "popupa1" to "popupaN", or through another
// stem ("popupaTE1"...) with numbers zero-padded to a width ("popupa01"...), counted from
// another first number where a panel counts from 0 ("popupa00"...).
#pragma once

#include <cstdio>

#include "core/IPMResult.h"
#include "filter_interface/BitmapResources.h"
#include "filter_interface/FilterBase.h"
#include "filter_interface/HostProxy.h"

template <int N>
class PopupBitmaps final : public PopupPictureSet {
public:
    explicit PopupBitmaps(int firstId, const char* stem = "popupa", int digits = 1, int firstNumber = 1)
        : stem_(stem), digits_(digits), firstNumber_(firstNumber) {
        for (int i = 0; i < N; ++i) handles_[i] = LoadBitmapResource(firstId + i);
    }
    ~PopupBitmaps() override {
        for (HBITMAP h : handles_) DeleteObject(h);
    }
    PopupBitmaps(const PopupBitmaps&) = delete;
    PopupBitmaps& operator=(const PopupBitmaps&) = delete;

    // Sets <stem>1..<stem>N (from the first number on) in order; the first failed write wins.
    [[nodiscard]] int Publish(const HostProxy& host) const override {
        FirstFailure st;
        for (int i = 0; i < N; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%0*d", stem_, digits_, firstNumber_ + i);
            st += host.SetBitmap(name, handles_[i]);
        }
        return st.Status();
    }
    HBITMAP operator[](int i) const { return handles_[i]; }

private:
    const char* stem_;  // a literal: kept, not copied
    int digits_;
    int firstNumber_;
    HBITMAP handles_[N];
};

// SetDefaults of a filter whose panel shows combobox pictures: the table's defaults, then
// every set of pictures, each written even after a failure; the first failed write wins.
template <int... N>
[[nodiscard]] int WriteDefaults(const HostProxy& host, std::span<const ParamInfo> params,
                                const PopupBitmaps<N>&... pictures) {
    FirstFailure st;
    st += WriteDefaults(host, params);
    ((st += pictures.Publish(host)), ...);  // in order, each written after a failure
    return st.Status();
}
