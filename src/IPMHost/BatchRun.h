// The OK run without its window: every image of the list rendered at full size with its
// own parameters and written over its file. The batch dialog calls Step once per event
// (open an image, hand one finished tile into the result, save), so that it repaints
// between steps; no step runs inside another. The tiles themselves render on every core
// (FullSizeRenderService) while the steps collect them in order.
#pragma once

#include "IPMHost/HostImages.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "IPMHost/ResultWriting.h"
#include "controls/ColourConverter.h"
#include "filter_host/FullSizeRenderService.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

class DynamicParameters;
struct ModuleTable;

// End codes of the run, as the dialog ends its modal loop.
inline constexpr int kBatchEndDone = 5100;
inline constexpr int kBatchEndNoFilters = 16;

class BatchRun {
public:
    struct Setup {
        const ImageSourceCallbacks* images = nullptr;  // SelectImage, FetchPixels, paths, LockPool
        HostFilterRecord* record = nullptr;
        const ModuleTable* filters = nullptr;  // the loaded filter module; null: none loaded
        DynamicParameters* parameters = nullptr;
        ImageParametersList* list = nullptr;
        int imageCount = 0;
        uint64_t poolBytes = 0;  // the lent pool's size: a result that does not fit fails its image
        const imaging::ImagingFactory* factory = nullptr;
        int workers = 0;  // 0: every core, as far as the memory allows (WorkersTheMemoryAllows)
        std::function<bool(uint64_t bytes)> reserve;  // the memory's probe; empty: platform::CanReserve
        const SaveFaults* faults = nullptr;  // the writer's test seam
        // Said last, once the photos are written (the settings OK could not save); empty: none.
        wxString lastNote;
        // Where the run's failed writes and its photos not written are told besides the
        // dialog, in English; null: the standard error stream.
        std::ostream* terminal = nullptr;
    };
    // What the dialog does after a step.
    enum class Next {
        Step,      // post the next step
        WaitUser,  // a message waits for OK, or for Retry or Skip
        End,       // end the modal loop with EndCode()
    };
    // Message states, named for the answers they offer: none; Retry or Skip (the file may not
    // be written, or its folder takes no new file or lets only the file's owner replace it, or
    // the write met a cause the user can mend: a full disk, a used-up quota, a read-only disk;
    // Skip alone where that disk is too small for the photo beside its new copy);
    // OK for an image that failed; OK for a note at the run's end (a new file of the run's that
    // its folder kept, new files that went without their notes, the photos written without
    // their colour profile, the photos not written).
    enum Message { kNoMessage = 0, kRetryOrSkip = 1, kImageFailed = 2, kLeftBehind = 3 };
    // What Return and Escape answer under a message when none of its buttons has the keyboard
    // (the dialog's Return presses the button with the ring): Return the answer the ring
    // starts on (OK; Retry, or Skip where Retry cannot succeed), Escape the one that changes
    // nothing (OK, Skip). While the run flows neither does anything: it cannot be interrupted.
    enum class KeyAnswer { None, Acknowledge, Retry, Skip };
    static KeyAnswer AnswerOfKey(int messageState, bool retryMayWork, bool escape);

    explicit BatchRun(const Setup& setup);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The first activation: the initial progress text.
    void Begin();
    Next Step();
    // The user's answers to a message; each returns what the dialog does next.
    Next Retry();
    Next Skip();
    Next Acknowledge();  // OK under a message

    int MessageState() const { return message_; }
    // Whether Retry under the message may succeed: not where only the photo's owner may
    // replace it, nor where the photo's whole disk cannot hold it beside its new copy, which
    // the message says.
    bool RetryMayWork() const { return retryMayWork_; }
    // Whether the message offers Retry at all: not where no room made on the disk can help
    // (it offers Skip alone; Retry answers nothing), though where the photo's owner may
    // change what keeps it from being replaced it does.
    bool RetryOffered() const { return message_ == kRetryOrSkip && retryOffered_; }
    const wxString& MessageText() const { return messageText_; }
    const wxString& ProgressText() const { return progressText_; }
    double Progress() const { return progress_; }
    int EndCode() const { return endCode_; }
    int ImageIndex() const { return index_; }
    int ImagesWritten() const { return written_; }
    // The program's exit status after the run: 0 when every image was written, else 1.
    int ExitStatus() const { return endCode_ == kBatchEndDone && written_ == count_ ? 0 : 1; }

private:
    enum class Phase { Start, Open, Tiles, Save, Ended };
    Next StartRun();
    Next OpenNextImage();
    Next TakeTile();
    Next Save();
    Next NextImage();
    Next NextImageDone();
    Next FailImage(const char* key = "@IPMHost.WarningsErrors.FileWriteFailed");
    // The image could not be read: it is left out and its file as it is.
    Next FailRead();
    void ShowMessage(int state, const char* key, const wxString& reason = wxString(),
                     const wxString& remedy = wxString());
    // Tells the failed save of the current image, on the screen and the terminal.
    Next ShowSaveFailure(SaveOutcome o, const SaveReport& report, const std::string& detail);
    void Tell(const std::string& line) const;
    // The photo of image `index`, as it was given.
    std::string PhotoOf(int index) const;
    void DropImage();
    // Removes the new files of the run's saves that their folders kept, as far as the folders
    // let it now.
    void RemoveLeftBehind();
    void SetProgressText();

    Setup setup_;
    FullSizeRenderService service_;
    ColourConverterSimple converter_;
    Phase phase_ = Phase::Start;
    int count_ = 0;
    int index_ = -2;
    int written_ = 0;
    int endCode_ = 0;
    int message_ = kNoMessage;
    bool retryMayWork_ = true;
    bool retryOffered_ = true;
    wxString messageText_, progressText_;
    double progress_ = 0;
    std::string classId_;
    uint8_t* pool_ = nullptr;
    // The current image.
    ResultImage result_;
    int channels_ = 3, bytesPerSample_ = 1;
    int tilesDone_ = 0, tileCount_ = 0;
    std::string sourcePath_, backupPath_;
    platform::FileIdentity original_;  // the version of the file the result is made from
    // The save of the current image, begun beside its render: the encoder takes the rows
    // as their tiles finish. Its outcome is read once it is joined.
    std::thread saver_;
    RowsReady rowsReady_;
    SaveOutcome saved_ = SaveOutcome::WriteFailed;
    SaveReport saverReport_;  // the saver's; its files taken once it is joined
    std::string saverDetail_;
    void JoinSaver();
    // New files that their folders kept (a folder locked while the picture was written), with
    // the photo each was for; removed as soon as the folders allow it (wherever they have
    // moved), and named before the run ends where they still do not.
    struct LeftBehind {
        platform::LeftBehindFile file;
        std::string photo;
        bool told = false;
    };
    std::vector<LeftBehind> leftBehind_;
    // Names a new file that is still left, and where it is now (its folder may have been
    // moved), or says that it cannot be found.
    void ShowLeftBehind(LeftBehind& left);
    // The photos written without the colour profile their files carry (one that could not go
    // back with them), each once, with why: named in one note before the run ends.
    imaging::ProfileLoss profileLoss_ = imaging::ProfileLoss::None;  // the current image's
    std::vector<std::pair<std::string, imaging::ProfileLoss>> profilesLost_;
    bool profilesTold_ = false;
    void ShowProfilesLost();
    // The folders of the photos whose new files went without a note (the cache took none):
    // a save killed meanwhile would have left its new file there for good. The run's end says
    // so once, naming them.
    std::vector<std::string> unnotedFolders_;
    int unnotedCause_ = 0;  // the first save's that went unnoted (FileReplacer::NewFileUnnoted)
    bool unnotedTold_ = false;
    void ShowUnnoted();
    // The photos the run did not write (skipped, or failed), named in one note before the run
    // ends.
    bool imageMissed_ = false;  // the current image: skipped, or failed
    bool failureTold_ = false;  // the terminal heard that the current image could not be written
    std::vector<std::string> notWritten_;
    bool notWrittenTold_ = false;
    void ShowNotWritten();
    bool lastNoteTold_ = false;
};
