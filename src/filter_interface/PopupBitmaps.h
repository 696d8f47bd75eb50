// The pictures of a filter's image combobox: N bitmaps loaded from consecutive resource
// ids and shown through the bitmap parameters "popupa1" to "popupaN".
#pragma once

#include <cstdio>

#include "core/IPMResult.h"
#include "filter_interface/BitmapResources.h"
#include "filter_interface/HostProxy.h"

template <int N>
class PopupBitmaps {
public:
    explicit PopupBitmaps(int firstId) {
        for (int i = 0; i < N; ++i) handles_[i] = LoadBitmapResource(firstId + i);
    }
    ~PopupBitmaps() {
        for (HBITMAP h : handles_) DeleteObject(h);
    }
    PopupBitmaps(const PopupBitmaps&) = delete;
    PopupBitmaps& operator=(const PopupBitmaps&) = delete;

    // Sets "popupa1".."popupaN" in order; the first failed write wins.
    int Publish(const HostProxy& host) const {
        int first = IPM_OK;
        for (int i = 0; i < N; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "popupa%d", i + 1);
            if (const int st = host.SetBitmap(name, handles_[i]); st != IPM_OK && first == IPM_OK) first = st;
        }
        return first;
    }
    HBITMAP operator[](int i) const { return handles_[i]; }

private:
    HBITMAP handles_[N];
};
