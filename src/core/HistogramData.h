// The four-channel histogram record handed across the filter-module boundary.
// Whoever receives one frees it through its own dispose entry, so the memory goes
// back through the code that allocated it.
#pragma once

struct HistogramData;

struct HistogramDisposeTable {
    void (*free)(HistogramData* record);
};

// Field order is that of the interface record.
struct HistogramData {
    int channelCount;  // 4: all samples together, then red, green, blue
    int binCount;      // 256
    double* bins[4];
    const HistogramDisposeTable* dispose;
};
