#include "IPMHost/MemoryRoom.h"

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;

// Measured as the address space (VmPeak) a run took beyond what the process held when the
// pool was made (269 MiB: the libraries, the display's connection) and beyond the pool, on
// Debian 12 with 8 cores, for every filter; each figure is its measure with a margin:
// - Showing a 6 MP photo: 401 to 436 MiB. Each thread (GLib's and pango's, the loader, the
//   preview's worker) has its 8 MiB stack and the 64 MiB of address space glibc reserves for
//   its malloc arena; the rest is the toolkit's heap and the preview's buffers, sized by the
//   view.
constexpr uint64_t kShowing = 448 * kMiB;
// - Its OK run: 589 MiB with 1 render worker and 1273 with 8, 632 and 1322 on 16-bit samples
//   (PolaroidTransfer, which takes most): about 99 MiB per worker (its stack, its arena, its
//   tile and its work buffers) ...
constexpr uint64_t kPerWorker = 128 * kMiB;
// - ... and about 100 MiB for the save: its own thread, the thumbnail's, the encoder's writer
//   and the flush, each with a stack and an arena, and its buffers.
constexpr uint64_t kSave = 256 * kMiB;
// - A large photo shown: its buffers at 1/8 (source, filtered, the filter's work buffer, a
//   second set while another filter is picked) add an eighth to a ninth of its pool (20000 x
//   20000 pixels: 141 MiB more than a 6 MP photo), and the OK run's own set a little less. A
//   filter's own tables at 1/8 may take more (TonalContrast: a third of the pool); where they
//   cannot be had, the pane and the run say so.
uint64_t AtOneEighth(uint64_t poolBytes) { return poolBytes / 8; }

}  // namespace

uint64_t RoomBesideThePool(uint64_t poolBytes) {
    // A photo's own OK run may need more (its decode beside the pool, its encode): where that
    // cannot be had the run names it with the memory reason and goes on with the others,
    // which it can write.
    return kShowing + kPerWorker + kSave + AtOneEighth(poolBytes);
}

int WorkersTheMemoryAllows(int cores, uint64_t poolBytes, const std::function<bool(uint64_t bytes)>& reserve) {
    // Each worker takes its stack and arena when it starts, and keeps them: started greedily
    // under a limit they would leave the save no thread.
    const uint64_t besides = kSave + poolBytes + AtOneEighth(poolBytes);
    int workers = 1;
    while (workers < cores && reserve(uint64_t(workers + 1) * kPerWorker + besides)) ++workers;
    return workers;
}
