#include "filters/KeyTone.h"

namespace {
constexpr int kRead[] = {0, 1, 2, 4, 5};  // the table rows the kernels use; "popup" is not one
}

KeyTone::KeyTone(const std::array<ParamInfo, 8>& params)
    : strength(params[0].def), saturation(params[1].def), glow(params[2].def), protectShadows(params[4].def),
      protectHighlights(params[5].def) {
    Build();
}

int KeyTone::Prepare(const HostProxy& host, const std::array<ParamInfo, 8>& params) {
    int v[5];
    for (int i = 0; i < 5; ++i)
        if (const int st = ReadParams(host, std::span(&params[kRead[i]], 1), &v[i]); st != IPM_OK) return st;
    strength = v[0];
    saturation = v[1];
    glow = v[2];
    protectShadows = v[3];
    protectHighlights = v[4];
    Build();
    return IPM_OK;
}

void KeyTone::Build() {
    // Through (1024, 1024) whatever the protect values: mid-grey holds, the ends bend in.
    BuildProtectCurve(protection, 100 - protectShadows / 6 - protectHighlights / 6, 3 * protectShadows,
                      /*halfArch=*/false);
    contrast.SetIdentity();
    contrast.AddSCurve(375, 1300);  // 0 up to 176, 2047 from 1672: the tonal extremes close up
    contrast.Clamp();
    glowCurve.SetIdentity();
    glowCurve.ApplyGamma(175 - glow / 2);  // exponent 1.75 at no glow down to 1.25 at full glow
    glowCurve.Clamp();
}
