/*
 * Copies one channel of a spline editor into plain values, so the result holds no pointer into the
 * editor.
 */
#include "IPMHost/CurveEditorState.h"

#include "dialogs/SplineControl.h"

CurveState CurveStateOf(const SplineControl& editor, int channel) {
    CurveState state;
    const SplineChannel* curve = editor.GetChannelCurve(channel);
    if (curve == nullptr) return state;
    for (int k = 0; k < curve->GetPointCount(); ++k) {
        const SplinePoint* p = curve->GetPoint(k);
        state.points.emplace_back(static_cast<int>(p->x), static_cast<int>(p->y));
    }
    // Sized first, because the samples are written through a bare pointer.
    state.table.resize(2048);
    editor.GetCurveTable(channel, 2048, state.table.data(), &state.ymin, &state.ymax);
    return state;
}
