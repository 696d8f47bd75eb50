#include "IPMHost/BatchRun.h"

#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/MemoryRoom.h"
#include "IPMHost/OwnFileMessages.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "core/HostFilterRecord.h"
#include "core/IPMResult.h"
#include "core/ThreadStart.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/DisplayName.h"
#include "preview/FilterObject.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <new>
#include <utility>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <climits>
#include <cstdlib>

namespace {

// `path` as the user would write it: where it goes through "." or ".." (a photo given as
// "../../photos/a.jpg" from some folder), its folder as the system finds it, the file's own
// name kept. A folder that cannot be found now leaves the path as it was given.
std::string TidiedPath(const std::string& path) {
    bool untidy = false;
    for (size_t from = 0; from <= path.size() && !untidy;) {
        const size_t end = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, end - from);
        untidy = part == "." || part == "..";
        from = end + 1;
    }
    const size_t slash = path.rfind('/');
    if (!untidy || slash == std::string::npos || slash + 1 == path.size()) return path;
    const std::string name = path.substr(slash + 1);
    if (name == "." || name == "..") return path;
    char folder[PATH_MAX];
    if (!::realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), folder)) return path;
    const std::string tidied = folder;
    return (tidied == "/" ? "" : tidied) + "/" + name;
}

constexpr char kWriteFailedKey[] = "@IPMHost.WarningsErrors.FileWriteFailed";
constexpr char kNoThreadKey[] = "@IPMHost.WarningsErrors.NoThreadForImage";
constexpr char kNoMemoryKey[] = "@IPMHost.WarningsErrors.NoMemoryForImage";
constexpr char kLeftBehindKey[] = "@IPMHost.WarningsErrors.NewFileLeftBehind";
constexpr char kLeftBehindLostKey[] = "@IPMHost.WarningsErrors.NewFileLeftBehindNotFound";
constexpr char kUnnotedKey[] = "@IPMHost.WarningsErrors.NewFilesNotNoted";

// What the user can do about a write the system refused for `error`, where it is something
// to mend and try again (room made on the disk or within the quota, the disk made writable);
// null where it is not.
const char* RemedyKey(int error) {
    switch (error) {
    case ENOSPC: return "@IPMHost.WarningsErrors.WriteRemedy.NoSpace";
    case EDQUOT: return "@IPMHost.WarningsErrors.WriteRemedy.Quota";
    case EROFS: return "@IPMHost.WarningsErrors.WriteRemedy.ReadOnly";
    default: return nullptr;
    }
}

// What to do about a disk or a quota without room, with the room the save takes there
// (`room`, 0 where it is not known). Where the photo's whole disk cannot hold the photo and
// that room together, no room made helps: `retryMayWork` turns false and the words say so.
wxString RemedyText(int error, uint64_t room, const std::string& photo, bool* retryMayWork) {
    *retryMayWork = true;
    if (room == 0 || (error != ENOSPC && error != EDQUOT)) return Translate(RemedyKey(error));
    struct stat st;
    struct statvfs disk;
    const uint64_t photoBytes = ::stat(photo.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
    if (::statvfs(platform::ReplacementFolder(photo).c_str(), &disk) == 0) {
        const uint64_t capacity = uint64_t(disk.f_blocks) * uint64_t(disk.f_frsize);
        if (capacity < photoBytes + room) {
            *retryMayWork = false;
            return FillPlaceholders(Translate("@IPMHost.WarningsErrors.WriteRemedy.DiskTooSmall"),
                                    {{"%size", SizeText(photoBytes + room)},
                                     {"%capacity", SizeText(capacity, Rounding::Down)}});
        }
    }
    return FillPlaceholders(Translate(error == ENOSPC ? "@IPMHost.WarningsErrors.WriteRemedy.NoSpaceNeeds"
                                                      : "@IPMHost.WarningsErrors.WriteRemedy.QuotaNeeds"),
                            {{"%size", SizeText(room)}});
}

bool ModuleKnows(const ModuleTable* module, const std::string& classId) {
    if (module == nullptr || classId.empty()) return false;
    for (const FilterRegistryNode* n = module->getinfo()->head; n != nullptr; n = n->next)
        if (classId == n->classId) return true;
    return false;
}

std::string Path(std::string (*get)(void*), void* context) { return get == nullptr ? std::string() : get(context); }

// The workers asked for, or as many as the memory leaves room for on the cores this
// process may use.
int WorkersFor(const BatchRun::Setup& s) {
    if (s.workers > 0) return s.workers;
    return WorkersTheMemoryAllows(UsableCores(), s.poolBytes, s.reserve ? s.reserve : platform::CanReserve);
}

}  // namespace

BatchRun::BatchRun(const Setup& setup)
    : setup_(setup), service_(WorkersFor(setup), setup.faults ? setup.faults->threads : nullptr),
      count_(setup.imageCount) {
    // From here on the application decodes into buffers of its own: the run writes the pool.
    if (setup_.images != nullptr && setup_.images->LockPool != nullptr)
        pool_ = setup_.images->LockPool(setup_.images->context);
}

BatchRun::~BatchRun() {
    service_.Finish();
    JoinSaver();
    RemoveLeftBehind();
}

void BatchRun::JoinSaver() {
    if (saver_.joinable()) saver_.join();
    rowsReady_ = nullptr;
    for (platform::LeftBehindFile& f : saverReport_.leftBehind) leftBehind_.push_back({std::move(f), sourcePath_});
    saverReport_.leftBehind.clear();
    if (const int cause = std::exchange(saverReport_.unnoted, 0); cause != 0) {
        if (unnotedCause_ == 0) unnotedCause_ = cause;
        const std::string folder = platform::ReplacementFolder(sourcePath_);
        if (std::find(unnotedFolders_.begin(), unnotedFolders_.end(), folder) == unnotedFolders_.end())
            unnotedFolders_.push_back(folder);
    }
}

void BatchRun::RemoveLeftBehind() {
    std::erase_if(leftBehind_, [](const LeftBehind& l) { return platform::RemoveLeftBehind(l.file); });
}

void BatchRun::Begin() {
    if (index_ != -2) return;
    progressText_ = count_ == 1 ? Translate("@IPMHost.Processing.SingleImage.InitialText")
                                : Translate("@IPMHost.Processing.MultipleImages.InitialText");
    progressText_.Replace("%total", wxString::Format("%d", count_));
    progress_ = 0;
    index_ = -1;
}

BatchRun::Next BatchRun::Step() {
    if (message_ != kNoMessage) return Next::WaitUser;  // only the user's answer goes on
    if (!leftBehind_.empty()) RemoveLeftBehind();      // a folder unlocked meanwhile lets them go
    // A step runs in the dialog's event handler, which no exception may leave: memory it
    // cannot have ends its image with the memory message, and the run goes on.
    try {
        switch (phase_) {
        case Phase::Start:
            return StartRun();
        case Phase::Open:
            return OpenNextImage();
        case Phase::Tiles:
            return TakeTile();
        case Phase::Save:
            return Save();
        case Phase::Ended:
            break;
        }
    } catch (const std::bad_alloc&) {
        return FailImage(kNoMemoryKey);
    }
    return Next::End;
}

BatchRun::Next BatchRun::StartRun() {
    if (index_ == -2) Begin();
    if (setup_.filters == nullptr || setup_.factory == nullptr || setup_.images == nullptr ||
        setup_.parameters == nullptr || setup_.record == nullptr) {
        // No filter can run: nothing is written, and the user is told why.
        phase_ = Phase::Ended;
        endCode_ = kBatchEndNoFilters;
        messageText_ = Translate("@IPMHost.WarningsErrors.NoFilterModule");
        return Next::End;
    }
    index_ = 0;
    if (count_ <= 0) return NextImageDone();
    phase_ = Phase::Open;
    return Next::Step;
}

void BatchRun::SetProgressText() {
    if (count_ == 1) {
        progressText_ = Translate("@IPMHost.Processing.SingleImage.Progress");
    } else {
        progressText_ = Translate("@IPMHost.Processing.MultipleImages.Progress");
        progressText_.Replace("%current", wxString::Format("%d", index_ + 1));
        progressText_.Replace("%total", wxString::Format("%d", count_));
    }
}

BatchRun::Next BatchRun::OpenNextImage() {
    SetProgressText();
    DynamicParameters& params = *setup_.parameters;
    // An image without a block of its own keeps the previous image's parameters, but never
    // its control points: their positions belong to another photo.
    if (!classId_.empty()) params.SetInt(wxString::FromUTF8(classId_) + ".ControlPointCount", 0, false);
    if (setup_.list != nullptr && size_t(index_) < setup_.list->size()) {
        const std::vector<uint8_t>& block = (*setup_.list)[size_t(index_)]->parameterBlock;
        if (!block.empty()) params.ReadBlock(reinterpret_cast<const ParameterBlock*>(block.data()), false);
    }
    classId_ = std::string(params.GetString("SelectedFilter").utf8_str());
    tileCount_ = tilesDone_ = 0;
    // No filter chosen, or one this module does not have: the image is left as it is.
    if (!ModuleKnows(setup_.filters, classId_)) return NextImage();

    const ImageSourceCallbacks& cb = *setup_.images;
    if (!cb.SelectImage(cb.context, index_)) return FailRead();
    sourcePath_ = Path(cb.GetSourcePath, cb.context);
    HostFilterRecord* record = setup_.record;
    if (cb.FetchPixels(cb.context) != 0) return FailRead();
    const wxSize size = HostFilterRecord::GetImageSize(record);
    if (size.x <= 0 || size.y <= 0) return FailRead();
    progress_ = (index_ + 0.2) / count_;

    // The whole decoded image as the tiles' source.
    HostFilterRecord::SetInRect(record, wxRect(0, 0, size.x, size.y));
    HostFilterRecord::SetOutRect(record, wxRect(0, 0, 0, 0));
    record->inLoPlane = 0;
    record->inHiPlane = 2;
    record->inputRate = record->maskRate = 65536;
    if (record->advanceState(record) != 0 || record->inData == nullptr) return FailRead();
    const int mode = record->imageMode;
    channels_ = ChannelsOf(mode);
    bytesPerSample_ = BytesPerSampleOf(mode);

    // The file's own frame facts, from the working copy, which still holds it as it was.
    backupPath_ = Path(cb.GetBackupPath, cb.context);
    // The version of the file the working copy holds: only that version is replaced.
    if (setup_.list == nullptr || size_t(index_) >= setup_.list->size()) return FailImage();
    original_ = (*setup_.list)[size_t(index_)]->original;
    if (!original_.Known()) return FailImage();
    std::unique_ptr<imaging::Decoder> decoder;
    if (backupPath_.empty() || setup_.factory->CreateDecoderFromFilename(backupPath_, &decoder) != imaging::Status::Ok)
        return FailRead();
    result_ = ResultImage{};
    result_.container = decoder->GetContainer();
    result_.width = decoder->Width();
    result_.height = decoder->Height();
    profileLoss_ = decoder->LostProfile();
    const imaging::Resolution dpi = decoder->GetResolution();
    if (dpi.x > 0 && dpi.y > 0) {
        result_.horizontalResolution = dpi.x;
        result_.verticalResolution = dpi.y;
    }
    decoder.reset();
    // The frame facts and the decoded pixels both come from the working copy.
    if (result_.width != size.x || result_.height != size.y) return FailImage();
    result_.channels = channels_;
    result_.bytesPerSample = bytesPerSample_;
    result_.stride = size_t(channels_) * size_t(bytesPerSample_) * size_t(result_.width);
    if (pool_ == nullptr || uint64_t(result_.stride) * uint64_t(result_.height) > setup_.poolBytes) return FailImage();
    result_.pixels = pool_;

    // A grey image goes to the RGB filter as its one plane read three times.
    const RenderSource source{static_cast<const uint8_t*>(record->inData), size_t(record->inRowBytes),
                              channels_ == 1 ? 0 : size_t(record->inPlaneBytes), size.x, size.y, bytesPerSample_};
    // A grey image meets an RGB filter through a colour converter, as in the preview. The
    // workers write their tiles straight into the result.
    const InterleavedTarget target{pool_, result_.stride, channels_};
    if (!service_.Start(setup_.filters, classId_, params, source, record, channels_ == 1 ? &converter_ : nullptr,
                        &target))
        return FailImage(service_.Workers() == 0    ? kNoThreadKey
                         : service_.LackedMemory() ? kNoMemoryKey
                                                   : kWriteFailedKey);
    tileCount_ = service_.TileCount();
    phase_ = Phase::Tiles;
    // The save begins now and encodes each band of rows as soon as its tiles are in; a
    // render that fails leaves it without rows, so it fails and touches nothing.
    rowsReady_ = [this](int rows) { return service_.WaitRows(rows); };
    saved_ = SaveOutcome::WriteFailed;
    saverDetail_.clear();
    const bool saving = TryStartThread(
        &saver_,
        [this] {
            saved_ = SaveResult(setup_.factory, result_, sourcePath_, backupPath_, &saverDetail_, setup_.faults,
                                rowsReady_, &original_, &saverReport_);
        },
        setup_.faults ? setup_.faults->threads : nullptr);
    if (!saving) return FailImage(kNoThreadKey);
    return Next::Step;
}

BatchRun::Next BatchRun::TakeTile() {
    FinishedTile t;
    if (!service_.Next(&t)) {
        phase_ = Phase::Save;
        return Next::Step;
    }
    // A partial picture is never written.
    if (t.status != 0) return FailImage(t.status == IPM_NO_MEMORY ? kNoMemoryKey : kWriteFailedKey);
    ++tilesDone_;
    progress_ = (index_ + 0.2 + 0.6 * tilesDone_ / tileCount_) / count_;
    if (tilesDone_ == tileCount_) phase_ = Phase::Save;
    return Next::Step;
}

BatchRun::Next BatchRun::Save() {
    SaveOutcome o;
    if (saver_.joinable()) {  // every tile is in: the save begun beside the render ends
        JoinSaver();
        o = saved_;
    } else {  // Retry: the same rendered result, written again
        saverDetail_.clear();
        o = SaveResult(setup_.factory, result_, sourcePath_, backupPath_, &saverDetail_, setup_.faults, nullptr,
                       &original_, &saverReport_);
        JoinSaver();  // takes what it left behind
    }
    if (o != SaveOutcome::Saved) return ShowSaveFailure(o, saverReport_, saverDetail_);
    DropImage();
    // The terminal's last word on the photo is that it was written, not its failure.
    if (std::exchange(failureTold_, false)) Tell("wrote " + sourcePath_ + " after all, on Retry");
    ++written_;
    if (profileLoss_ != imaging::ProfileLoss::None) profilesLost_.emplace_back(sourcePath_, profileLoss_);
    return NextImage();
}

BatchRun::Next BatchRun::ShowSaveFailure(SaveOutcome o, const SaveReport& report, const std::string& detail) {
    // The terminal hears of every failed write, with the system's words for its cause. A
    // photo saved elsewhere meanwhile gets words of its own: the replacer's would name it a
    // second time.
    failureTold_ = true;
    if (o == SaveOutcome::ChangedOnDisk) {
        struct stat st;
        Tell("could not write " + sourcePath_ + ": " +
             (::stat(sourcePath_.c_str(), &st) != 0
                  ? "it was removed or renamed since it was opened"
                  : "it changed on disk since it was opened; the changes made to it elsewhere are kept"));
    } else {
        Tell("could not write " + sourcePath_ + ": " + (report.error != 0 ? std::strerror(report.error) : detail) +
             "; it is left as it was");
    }
    // A cause the system named and the user can mend (a full disk, a used-up quota, a
    // read-only disk) is named with what to do, and Retry writes the same result once it is.
    if (RemedyKey(report.error) != nullptr) {
        const wxString remedy = RemedyText(report.error, report.room, sourcePath_, &retryMayWork_);
        retryOffered_ = retryMayWork_;  // no room made helps: nothing to try again
        ShowMessage(kRetryOrSkip, "@IPMHost.WarningsErrors.FileNotWrittenRetry", OwnFileWriteReason(report.error),
                    remedy);
        return Next::WaitUser;
    }
    // The user can unprotect the file or the folder and try again (or, where only the file's
    // owner may replace it, have that changed).
    if (o == SaveOutcome::WriteProtected || o == SaveOutcome::FolderRefusesNewFile ||
        o == SaveOutcome::OnlyOwnerMayReplace) {
        retryMayWork_ = o != SaveOutcome::OnlyOwnerMayReplace;
        retryOffered_ = true;  // its owner may change that
        ShowMessage(kRetryOrSkip, SaveOutcomeMessageKey(o));
        return Next::WaitUser;
    }
    DropImage();
    imageMissed_ = true;
    // Any other cause the system named is named too (a file too large for the disk, the
    // disk failing, or the system's own words).
    if (o == SaveOutcome::WriteFailed && report.error != 0)
        ShowMessage(kImageFailed, "@IPMHost.WarningsErrors.FileNotWritten", OwnFileWriteReason(report.error));
    else
        ShowMessage(kImageFailed, SaveOutcomeMessageKey(o));
    return Next::WaitUser;
}

void BatchRun::Tell(const std::string& line) const {
    std::ostream& out = setup_.terminal ? *setup_.terminal : std::cerr;
    out << "talvane: " << line << "\n";
    out.flush();
}

std::string BatchRun::PhotoOf(int index) const {
    if (setup_.list != nullptr && index >= 0 && size_t(index) < setup_.list->size())
        return (*setup_.list)[size_t(index)]->sourcePath;
    return sourcePath_;
}

BatchRun::Next BatchRun::FailImage(const char* key) {
    DropImage();
    imageMissed_ = true;
    ShowMessage(kImageFailed, key);
    return Next::WaitUser;
}

BatchRun::Next BatchRun::FailRead() {
    DropImage();
    imageMissed_ = true;
    const ImageSourceCallbacks& cb = *setup_.images;
    const int reason = cb.GetReadFailure ? cb.GetReadFailure(cb.context) : 0;
    if (reason == 0 || reason == LoadGeneral || reason == LoadNoImagingComponent)
        ShowMessage(kImageFailed, "@IPMHost.WarningsErrors.ReadFailed.BatchPlain");
    else
        ShowMessage(kImageFailed, "@IPMHost.WarningsErrors.ReadFailed.Batch", LoadFailureReason(reason));
    return Next::WaitUser;
}

void BatchRun::DropImage() {
    service_.Finish();  // a save still waiting for rows gets none and fails untouched
    JoinSaver();
    tileCount_ = tilesDone_ = 0;
}

void BatchRun::ShowMessage(int state, const char* key, const wxString& reason, const wxString& remedy) {
    message_ = state;
    std::string path = Path(setup_.images->GetSourcePath, setup_.images->context);
    if (path.empty()) path = sourcePath_;
    // Every message names the file as the pane does; a folder named is the one that
    // refused the new file.
    const wxString text = Translate(key);
    const wxString folder =
        text.Contains("%folder") ? platform::DisplayName(platform::ReplacementFolder(path)) : wxString();
    messageText_ = FillPlaceholders(text, {{"%file", Isolated(platform::FileDisplayName(path))},
                                           {"%folder", Isolated(folder)},
                                           {"%reason", reason},
                                           {"%remedy", remedy}});
}

BatchRun::Next BatchRun::NextImage() {
    RemoveLeftBehind();  // the folder may let the last photo's new file go now (after a Skip, say)
    failureTold_ = false;
    if (std::exchange(imageMissed_, false)) notWritten_.push_back(PhotoOf(index_));
    ++index_;
    progress_ = double(index_) / count_;
    if (index_ < count_) {
        phase_ = Phase::Open;
        return Next::Step;
    }
    return NextImageDone();
}

BatchRun::Next BatchRun::NextImageDone() {
    if (!profilesLost_.empty() && !profilesTold_) {
        ShowProfilesLost();
        return Next::WaitUser;
    }
    // The run's own new files go before it ends; one that a folder still keeps is named.
    RemoveLeftBehind();
    for (LeftBehind& left : leftBehind_)
        if (!left.told) {
            ShowLeftBehind(left);
            return Next::WaitUser;
        }
    if (!unnotedFolders_.empty() && !unnotedTold_) {
        ShowUnnoted();
        return Next::WaitUser;
    }
    // A run that left photos unwritten does not end as one that wrote them all.
    if (!notWritten_.empty() && !notWrittenTold_) {
        ShowNotWritten();
        return Next::WaitUser;
    }
    if (!setup_.lastNote.empty() && !lastNoteTold_) {
        lastNoteTold_ = true;
        message_ = kLeftBehind;
        messageText_ = setup_.lastNote;
        return Next::WaitUser;
    }
    phase_ = Phase::Ended;
    progress_ = 1.0;
    endCode_ = kBatchEndDone;
    return Next::End;
}

BatchRun::Next BatchRun::Retry() {
    if (!RetryOffered()) return Next::WaitUser;
    message_ = kNoMessage;
    messageText_.clear();
    return Save();  // the same rendered result, not rendered again
}

BatchRun::Next BatchRun::Skip() {
    if (message_ != kRetryOrSkip) return Next::WaitUser;
    message_ = kNoMessage;
    messageText_.clear();
    DropImage();
    imageMissed_ = true;
    return NextImage();
}

BatchRun::KeyAnswer BatchRun::AnswerOfKey(int messageState, bool retryMayWork, bool escape) {
    switch (messageState) {
    case kImageFailed: return KeyAnswer::Acknowledge;
    case kLeftBehind: return KeyAnswer::Acknowledge;
    case kRetryOrSkip: return escape || !retryMayWork ? KeyAnswer::Skip : KeyAnswer::Retry;
    default: return KeyAnswer::None;
    }
}

BatchRun::Next BatchRun::Acknowledge() {
    if (message_ != kImageFailed && message_ != kLeftBehind) return Next::WaitUser;
    const bool ending = message_ == kLeftBehind;  // the run's last words
    message_ = kNoMessage;
    messageText_.clear();
    return ending ? NextImageDone() : NextImage();
}

void BatchRun::ShowLeftBehind(LeftBehind& left) {
    left.told = true;
    message_ = kLeftBehind;
    // The folder where the file is now, which may have moved since; where it cannot be found,
    // the folder it was made in.
    const std::string now = platform::LeftBehindFolder(left.file);
    const std::string made = left.file.path.substr(0, left.file.path.rfind('/'));
    messageText_ = FillPlaceholders(Translate(now.empty() ? kLeftBehindLostKey : kLeftBehindKey),
                                    {{"%file", Isolated(platform::FileDisplayName(left.photo))},
                                     {"%folder", Isolated(platform::DisplayName(now.empty() ? made : now))},
                                     {"%name", Isolated(platform::FileDisplayName(left.file.path))}});
}

void BatchRun::ShowProfilesLost() {
    profilesTold_ = true;
    message_ = kLeftBehind;
    const auto reason = [](imaging::ProfileLoss loss) {
        return Translate(loss == imaging::ProfileLoss::Mismatched ? "@IPMHost.WarningsErrors.Reason.ProfileMismatched"
                                                                  : "@IPMHost.WarningsErrors.Reason.ProfileDamaged");
    };
    if (profilesLost_.size() == 1) {
        messageText_ = FillPlaceholders(Translate("@IPMHost.WarningsErrors.ProfileNotKept"),
                                        {{"%file", Isolated(platform::FileDisplayName(profilesLost_[0].first))},
                                         {"%reason", reason(profilesLost_[0].second)}});
        return;
    }
    // As the files refused at the start are named: a line each, with its reason.
    wxString list;
    for (const auto& [photo, loss] : profilesLost_)
        list << (list.empty() ? "" : "\n")
             << FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.ListLine"),
                                 {{"%fileName", Isolated(platform::FileDisplayName(photo))}, {"%reason", reason(loss)}});
    messageText_ = FillPlaceholders(Translate("@IPMHost.WarningsErrors.ProfileNotKeptMulti"), {{"%fileList", list}});
}

void BatchRun::ShowUnnoted() {
    unnotedTold_ = true;
    message_ = kLeftBehind;
    wxString folders;
    for (const std::string& folder : unnotedFolders_)
        folders += (folders.empty() ? "" : ", ") + Isolated(platform::DisplayName(folder));
    const wxString reason = unnotedCause_ == platform::kNotesFolderNotOurs
                                ? Translate("@IPMHost.WarningsErrors.WriteReason.NotOwnFolder")
                                : OwnFileWriteReason(unnotedCause_);
    messageText_ = FillPlaceholders(Translate(kUnnotedKey),
                                    {{"%notes", Isolated(platform::DisplayName(platform::NewFileNotesFolder()))},
                                     {"%reason", reason},
                                     {"%folder", folders}});
}

void BatchRun::ShowNotWritten() {
    notWrittenTold_ = true;
    message_ = kLeftBehind;
    wxString list;
    std::string paths;
    for (const std::string& photo : notWritten_) {
        list << (list.empty() ? "" : "\n") << Isolated(platform::FileDisplayName(photo));
        paths += (paths.empty() ? "" : ", ") + TidiedPath(photo);
    }
    // As the program's other counts are said: a text of its own where the number is one.
    messageText_ = FillPlaceholders(Translate(written_ == 0   ? "@IPMHost.WarningsErrors.NoPhotoWritten"
                                              : written_ == 1 ? "@IPMHost.WarningsErrors.OnePhotoWritten"
                                                              : "@IPMHost.WarningsErrors.PhotosNotWritten"),
                                    {{"%written", wxString::Format("%d", written_)},
                                     {"%total", wxString::Format("%d", count_)},
                                     {"%fileList", list}});
    const std::string left = notWritten_.size() == 1 ? "left as it was" : "each left as it was";
    Tell((count_ == 1 ? "the photo was not written (" + left + ")"
                      : std::to_string(written_) + " of " + std::to_string(count_) + " photos written; not written (" +
                            left + ")") +
         ": " + paths);
}
