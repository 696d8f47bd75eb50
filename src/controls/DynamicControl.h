// DynamicControlInterface for a window class. The interface's Enable and the toolkit's
// Enable share a signature with different results, so a control cannot override both;
// this base takes the interface's and hands it to EnableFromParameter, and the control
// brings the toolkit's back into scope with `using wxControl::Enable`.
#pragma once

#include "core/DynamicControlInterface.h"

class DynamicControl : public DynamicControlInterface {
public:
    void Enable(bool enable) final { EnableFromParameter(enable); }

protected:
    // The window's own (virtual) Enable.
    virtual void EnableFromParameter(bool enable) = 0;
};
