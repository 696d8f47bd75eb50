/*
 * Writes parameters into one flat byte block, and filters or applies such blocks. WriteBlock and
 * CopyBlockWithoutInking first add up the record sizes, then allocate, place the records back to
 * back and let FinishBlock fill in the rest of the header. Reading goes through ForEachRecord,
 * which checks each record before handing it to a callback. Because checking and visiting
 * alternate, a false result does not undo the records already visited.
 */
#include "core/ParameterBlock.h"

#include <cstring>
#include <functional>
#include <vector>

#include "core/DynamicParameters.h"
#include "core/ParamText.h"

using param_record::Load;
using param_record::Store;

namespace {

const std::uint8_t* Bytes(const ParameterBlock* block) { return reinterpret_cast<const std::uint8_t*>(block); }

// Zero-filled, with only the allocated size set; FinishBlock must run before the block can be
// walked.
ParameterBlock* AllocateBlock(std::size_t total) {
    auto* bytes = new std::uint8_t[total]();
    Store<std::int32_t>(bytes, static_cast<std::int32_t>(total));
    return reinterpret_cast<ParameterBlock*>(bytes);
}

// Here used is the offset just past the last record, and the end field needs four more bytes
// there. Records of 20 and 30 bytes give a total of 66, a used size of 62 and an end field in
// bytes 62 to 65.
void FinishBlock(ParameterBlock* block, std::size_t used, int count) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(block);
    Store<std::int32_t>(bytes + 4, static_cast<std::int32_t>(used));
    Store<std::int32_t>(bytes + 8, count);
    Store<std::int32_t>(bytes + used, 0);
}

// Visits the block's records with their decoded names. The header's sizes bound the walk:
// a record that runs past them, or whose name is not UTF-8, ends it with false.
bool ForEachRecord(const ParameterBlock* block,
                   const std::function<void(const ParamRecord*, const wxString&)>& visit) {
    const std::uint8_t* bytes = Bytes(block);
    const std::int32_t allocated = Load<std::int32_t>(bytes);
    const std::int32_t used = Load<std::int32_t>(bytes + 4);
    const std::int32_t count = Load<std::int32_t>(bytes + 8);
    if (used < kParameterBlockHeaderSize || allocated < used || count < 0) return false;
    std::size_t offset = kParameterBlockHeaderSize;
    bool allApplied = true;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = bytes + offset;
        // Cannot wrap: offset starts no higher than used, and each step moves it by a size already
        // checked against what is left.
        const std::size_t available = std::size_t(used) - offset;
        const int type = available > 8 ? record[8] : 0;
        if (type == kParamHistogram || type == kParamLUT || type == kParamBmpHandle) {
            // No writer makes these; a table record would carry a raw pointer.
            const std::int32_t size = available >= 4 ? Load<std::int32_t>(record) : 0;
            // The lower bound also guarantees progress, since a zero or negative size would not
            // move the walk forward.
            if (size < param_record::kFixedSize || std::size_t(size) > available) return false;
            offset += std::size_t(size);
            // The walk goes on past the skipped record, so later ones are still visited although
            // the final result is false.
            allApplied = false;
            continue;
        }
        if (!param_record::IsWellFormed(record, available)) return false;
        const auto* param = reinterpret_cast<const ParamRecord*>(record);
        wxString name;
        // The stored count includes the NUL: a four-letter name has a count of 5 and decodes from
        // 4 bytes.
        if (!FromMultibyte(param_record::Name(param), std::size_t(param_record::NameBytes(param) - 1), &name))
            return false;
        visit(param, name);
        offset += std::size_t(param_record::Size(param));
    }
    return allApplied;
}

}  // namespace

void ReleaseParameterBlock(ParameterBlock* block) { delete[] reinterpret_cast<std::uint8_t*>(block); }

std::int32_t ParameterBlockAllocatedSize(const ParameterBlock* block) { return Load<std::int32_t>(Bytes(block)); }
std::int32_t ParameterBlockUsedSize(const ParameterBlock* block) { return Load<std::int32_t>(Bytes(block) + 4); }
std::int32_t ParameterBlockRecordCount(const ParameterBlock* block) { return Load<std::int32_t>(Bytes(block) + 8); }

void DynamicParameters::WriteBlock(const wxString& prefix, ParameterBlock** block) const {
    if (block == nullptr) return;
    std::size_t total = 16;
    for (const auto& [name, param] : map_)
        if (name.StartsWith(prefix)) total += std::size_t(param->GetRecordSize(name));
    // The old block is freed here, so *block must be null or a block this code allocated, never an
    // uninitialised pointer.
    ReleaseParameterBlock(*block);
    *block = AllocateBlock(total);
    auto* bytes = reinterpret_cast<std::uint8_t*>(*block);
    std::size_t cursor = kParameterBlockHeaderSize;
    int count = 0;
    for (const auto& [name, param] : map_) {
        if (!name.StartsWith(prefix) || param->GetRecordSize(name) <= 0) continue;
        auto* record = reinterpret_cast<ParamRecord*>(bytes + cursor);
        param->WriteRecord(record, name);
        // Advances by the size WriteRecord stored, which must equal what GetRecordSize added to
        // the total, or the records would no longer fit the allocation.
        cursor += std::size_t(param_record::Size(record));
        ++count;
    }
    FinishBlock(*block, cursor, count);
}

bool DynamicParameters::ReadBlock(const ParameterBlock* block, bool notify) {
    return block == nullptr || ApplyRecords(block, notify);
}

bool DynamicParameters::ApplyRecords(const ParameterBlock* block, bool notify) {
    if (block == nullptr) return true;
    return ForEachRecord(block, [&](const ParamRecord* record, const wxString& name) {
        ParamObject* param = Find(name);
        if (param == nullptr) {
            // A name not yet in the set gets a new parameter built from the record; this path
            // returns without notifying.
            if (std::unique_ptr<ParamObject> made = CreateFromRecord(record)) Store(name, std::move(made));
            return;
        }
        // A record whose type differs from the existing parameter's is passed over, and the result
        // stays true.
        if (param->GetType() != param_record::Type(record)) return;
        param->ReadRecord(record);
        if (!notify) return;
        // A linked parameter only refreshes its own control, if it has one; an unlinked one is
        // pushed through the ancestors.
        if (param->IsLinked()) {
            if (param->GetControl() != nullptr) param->UpdateControl(name, param->GetControl());
        } else {
            PushViaAncestors(name, *param);
        }
    });
}

bool CopyBlockWithoutInking(const wxString& prefix, const ParameterBlock* source, ParameterBlock** target) {
    if (source == nullptr || target == nullptr) return false;
    std::vector<const ParamRecord*> kept;
    const bool whole = ForEachRecord(source, [&](const ParamRecord* record, const wxString& name) {
        // Only pointers into source are kept, so source must stay alive until the memcpy loop ends
        // and must not be the block in *target.
        if (name.StartsWith(prefix) && !name.Contains("Inking")) kept.push_back(record);
    });
    std::size_t total = 16;
    for (const ParamRecord* record : kept) total += std::size_t(param_record::Size(record));
    ReleaseParameterBlock(*target);
    *target = AllocateBlock(total);
    auto* bytes = reinterpret_cast<std::uint8_t*>(*target);
    std::size_t cursor = kParameterBlockHeaderSize;
    for (const ParamRecord* record : kept) {
        std::memcpy(bytes + cursor, param_record::Bytes(record), std::size_t(param_record::Size(record)));
        cursor += std::size_t(param_record::Size(record));
    }
    FinishBlock(*target, cursor, static_cast<int>(kept.size()));
    // The target has been replaced even when this is false; it then holds the matching records
    // that were visited.
    return whole;
}
