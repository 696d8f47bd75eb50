// The one end the main window is on its way to. OK and every way of closing take it; the
// first one taken holds, so a second OK or a Cancel after OK does nothing.
#pragma once

class PendingEnd {
public:
    // The end codes (the window's button ids).
    static constexpr int kNone = 0;
    static constexpr int kOk = 5100;
    static constexpr int kCloseAfterJob = 5101;  // a close that waits for the running job
    static constexpr int kOkWithLayer = 5103;

    // Takes `code` when no end is pending; answers whether it did.
    bool Take(int code) {
        if (Pending()) return false;
        code_ = code;
        return true;
    }
    int Code() const { return code_; }
    bool Pending() const { return code_ != kNone; }
    bool IsOk() const { return code_ == kOk || code_ == kOkWithLayer; }

private:
    int code_ = kNone;
};
