/*
 * Round-trips parameter sets through flat byte blocks and checks both ends. A
 * DynamicParametersHostIPM is written out as a header, packed records and a closing zero word; the
 * bytes are then inspected directly, applied to a second set, or passed through the copy that
 * filters names. Damaged input is assembled byte by byte with RawBlock, because the writer only
 * produces well-formed records. Blocks made by the writer or the copier are held in Block, which
 * releases them, whereas RawBlock keeps its bytes in its own vectors and they must not be handed
 * to a Block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FakeControl.h"
#include "core/DynamicParameters.h"
#include "core/ParameterBlock.h"

namespace {

using param_record::Load;
using param_record::Store;

// Owns a block for the length of a test.
struct Block {
    // Passed by address to the writer and the copier, which store their result here. A later call
    // with the same address replaces the block, so pointers taken from bytes() before it must not
    // be used after it.
    ParameterBlock* p = nullptr;
    ~Block() { ReleaseParameterBlock(p); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(p); }
};

// The names of a block's records, in order.
std::vector<wxString> RecordNames(const ParameterBlock* block) {
    std::vector<wxString> names;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
    std::size_t offset = kParameterBlockHeaderSize;
    for (int i = 0; i < ParameterBlockRecordCount(block); ++i) {
        // The name starts 12 bytes into the record and is read up to its NUL. Neither this read
        // nor the step below is bounds-checked, so pass only blocks whose sizes and names are
        // intact.
        names.push_back(wxString::FromUTF8(reinterpret_cast<const char*>(bytes + offset + 12)));
        // A record's first field is its whole size, so adding it lands on the next record.
        offset += std::size_t(Load<std::int32_t>(bytes + offset));
    }
    return names;
}

// A hand-made block of raw records, to feed the readers what no writer makes.
class RawBlock {
public:
    // Appends one record: total size at 0, name length including the NUL at 4, type byte at 8,
    // name at 12, then the linked byte and the value. An int named "ok" takes 13 + 2 + 1 + 4 = 20
    // bytes, so the record after it starts at offset 20.
    RawBlock& Record(int type, const std::string& name, const std::vector<std::uint8_t>& value, bool linked = false) {
        const std::size_t start = records_.size();
        records_.resize(start + 13 + name.size() + 1 + value.size());
        // Taken only after the resize, which may move the storage.
        std::uint8_t* p = records_.data() + start;
        Store<std::int32_t>(p, static_cast<std::int32_t>(records_.size() - start));
        Store<std::int32_t>(p + 4, static_cast<std::int32_t>(name.size() + 1));
        p[8] = static_cast<std::uint8_t>(type);
        std::memcpy(p + 12, name.c_str(), name.size() + 1);
        p[12 + name.size() + 1] = linked ? 1 : 0;
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!value.empty()) std::memcpy(p + 13 + name.size() + 1, value.data(), value.size());
        ++count_;
        return *this;
    }
    // Patches a 32-bit field of the record area (offset counted from the first record).
    RawBlock& Patch(std::size_t offset, std::int32_t value) {
        // Works by offset into records already added, so call it after the Record() that creates
        // the field.
        Store<std::int32_t>(records_.data() + offset, value);
        return *this;
    }
    RawBlock& Count(int count) {
        // Overrides the running count so the header can disagree with the records. Call it after
        // the last Record(), which would otherwise increment the number set here.
        count_ = count;
        return *this;
    }
    // Assembles the block afresh: 12 header bytes, the records, and 4 zero bytes left over from
    // the assign. The pointer refers to this object's own storage, so it holds only until the next
    // Get() or the end of the RawBlock.
    const ParameterBlock* Get() {
        bytes_.assign(16 + records_.size(), 0);
        Store<std::int32_t>(bytes_.data(), static_cast<std::int32_t>(bytes_.size()));
        // The used size leaves out the closing zero word, so it is 4 less than the allocated size
        // stored before it.
        Store<std::int32_t>(bytes_.data() + 4, static_cast<std::int32_t>(12 + records_.size()));
        Store<std::int32_t>(bytes_.data() + 8, count_);
        if (!records_.empty()) std::memcpy(bytes_.data() + 12, records_.data(), records_.size());
        return reinterpret_cast<const ParameterBlock*>(bytes_.data());
    }

private:
    // The record area alone, without the header, which is why Patch() offsets start at the first
    // record.
    std::vector<std::uint8_t> records_;
    std::vector<std::uint8_t> bytes_;
    // Kept apart from the record bytes so that a test can make it lie.
    int count_ = 0;
};

std::vector<std::uint8_t> Int32Bytes(std::int32_t v) {
    std::vector<std::uint8_t> bytes(4);
    Store<std::int32_t>(bytes.data(), v);
    return bytes;
}

struct HeaderCase {
    const char* what;
    const char* prefix;
    int allocated, used, count;
};

// The int record for "a" takes 13 + 2 + 4 = 19 bytes, so 12 + 19 = 31 are used and 35 allocated.
// The histogram and the table add neither bytes nor to the count, and a prefix that matches
// nothing still yields a valid block of 16 bytes.
TEST(ParameterBlockWrite, HeaderSizes) {
    DynamicParametersHostIPM set;
    set.SetInt("a", 1, false);
    set.SetHistogram("h", nullptr);  // no record form
    set.SetLUT("l", nullptr);
    const HeaderCase cases[] = {
        {"int and records without a form", "", 35, 31, 1},
        {"prefix matching nothing", "zz", 16, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Block block;
        set.WriteBlock(c.prefix, &block.p);
        ASSERT_NE(block.p, nullptr);
        EXPECT_EQ(ParameterBlockAllocatedSize(block.p), c.allocated);
        EXPECT_EQ(ParameterBlockUsedSize(block.p), c.used);
        EXPECT_EQ(ParameterBlockRecordCount(block.p), c.count);
        // The four bytes just past the used size are the closing zero word.
        EXPECT_EQ(Load<std::int32_t>(block.bytes() + c.used), 0);
    }
    DynamicParametersHostIPM empty;
    Block block;
    empty.WriteBlock("", &block.p);
    EXPECT_EQ(ParameterBlockAllocatedSize(block.p), 16);
    EXPECT_EQ(ParameterBlockUsedSize(block.p), 12);
    empty.WriteBlock("", nullptr);  // nothing to write into
}

TEST(ParameterBlockWrite, RewritingReplacesTheBlock) {
    DynamicParametersHostIPM set;
    set.SetInt("f.a", 1, false);
    set.SetInt("g.b", 2, false);
    Block block;
    // Puts both records in the block, so a second write that appended or kept old data would show
    // up as an extra name.
    set.WriteBlock("", &block.p);
    set.WriteBlock("f.", &block.p);  // the first block is released (ASan watches)
    EXPECT_EQ(RecordNames(block.p), std::vector<wxString>{"f.a"});
}

// Every record type the set makes survives a block: values, linked flags, no controls.
TEST(ParameterBlockApply, RecreatesEveryRecordedParameter) {
    DynamicParametersHostIPM source;
    FakeControl control;
    ControlPoint point(2, wxPoint(3, 4), 50, 200, nullptr);
    point.SetColour(wxColour(1, 2, 3));
    ColorExt ext;
    ext.model = kColorModelCmyk;
    ext.c[3] = 40;
    source.SetInt("f.int", -1, false);
    source.SetBool("f.bool", true, false);
    source.SetDouble("f.double", 0.1, false);
    source.SetPoint("f.point", wxPoint(1, 2), false);
    source.SetSize("f.size", wxSize(3, 4));
    source.SetRect("f.rect", wxRect(5, 6, 7, 8));
    source.SetColour("f.colour", wxColour(9, 10, 11), false);
    source.SetString("f.text", wxString::FromUTF8("Ünïcode"), false);
    source.SetColorExt("f.ext", &ext, false);
    source.SetControlPoint("f.ControlPoint[0]", &point);
    source.BindControl("f.int", &control, false);
    source.BindControl("f.text", &control, true);
    source.UnbindControl("f.text");  // unlinked again

    Block block;
    source.WriteBlock("", &block.p);
    EXPECT_EQ(ParameterBlockRecordCount(block.p), 10);

    DynamicParametersHostIPM target;
    EXPECT_TRUE(target.ApplyRecords(block.p, true));
    EXPECT_EQ(target.GetCount(), 10u);
    // Walks the source rather than the target, so a missing parameter is reported by name. The
    // linked flag must travel with the record, as "f.int" is still bound while "f.text" is not,
    // but the control pointer must not.
    for (ParamIterator it = source.GetIterator(); it != source.GetEndIterator(); ++it) {
        SCOPED_TRACE(it.GetName().utf8_string());
        const ParamObject* made = target.Find(it.GetName());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->IsLinked(), it.GetParam()->IsLinked());
        EXPECT_EQ(made->GetControl(), nullptr);
        // Control points are left out of the IsEqual comparison; the position check after the loop
        // covers them instead.
        if (made->GetType() != kParamControlPoint) {
            EXPECT_TRUE(made->IsEqual(it.GetParam()));
        }
    }
    EXPECT_EQ(target.GetControlPoint("f.ControlPoint[0]")->GetPosition(), wxPoint(3, 4));
    EXPECT_TRUE(control.pushes.empty());
}

// A type clash is skipped without being an error: the call returns true and the existing string
// stays. A null block also counts as success.
TEST(ParameterBlockApply, AnotherTypeUnderTheNameIsLeftAlone) {
    DynamicParametersHostIPM source, target;
    source.SetInt("a", 5, false);
    target.SetString("a", "keep", false);
    Block block;
    source.WriteBlock("", &block.p);
    EXPECT_TRUE(target.ReadBlock(block.p, true));
    EXPECT_EQ(target.GetString("a"), "keep");
    EXPECT_TRUE(target.ReadBlock(nullptr, true));
}

TEST(ParameterBlockApply, NotifyPushesToOwnOrAncestorControl) {
    DynamicParametersHostIPM source, target;
    FakeControl own, ancestor;
    source.SetInt("f.a", 1, false);
    source.SetInt("f.c.d", 2, false);
    source.SetInt("f.e", 3, false);
    // Applying a record overwrites the target's linked flag, so the source must say linked for
    // "f.a" to remain so through both calls below.
    source.Find("f.a")->SetLinked(true);
    Block block;
    source.WriteBlock("", &block.p);

    target.SetInt("f.a", 0, false);
    target.SetInt("f.c.d", 0, false);
    target.SetInt("f.e", 0, false);
    target.BindControl("f.a", &own, false);
    // Nothing is bound to "f.c.d" itself, so its push has to climb to the control on "f.c".
    target.BindControl("f.c", &ancestor, false);
    target.ApplyRecords(block.p, false);
    EXPECT_TRUE(own.pushes.empty());
    EXPECT_TRUE(ancestor.pushes.empty());
    // The previous call already stored these same values without notifying, so the pushes expected
    // here do not depend on a value having changed.
    target.ApplyRecords(block.p, true);
    EXPECT_EQ(own.pushes, (std::vector<Pushed>{{"f.a", 1, "1"}}));
    EXPECT_EQ(ancestor.pushes, (std::vector<Pushed>{{"f.c.d", 1, "2"}}));
    // No control is bound to "f.e" or to a parent of it, and its value is stored all the same.
    EXPECT_EQ(target.GetInt("f.e"), 3);

    // The record's linked flag wins over the set's: f.a stays bound but comes back unlinked.
    source.Find("f.a")->SetLinked(false);
    source.WriteBlock("", &block.p);
    target.ApplyRecords(block.p, false);
    EXPECT_FALSE(target.Find("f.a")->IsLinked());
    EXPECT_EQ(target.GetControl("f.a"), &own);
}

// The build function fills a RawBlock owned by the caller, because the block it returns lives
// inside that object.
struct MalformedCase {
    const char* what;
    std::function<const ParameterBlock*(RawBlock&)> build;
    std::vector<wxString> applied;  // names that did reach the set
};

// Two kinds of outcome are covered. A record of a refused type is stepped over and the "ok" after
// it is still applied, while damage to sizes or names must not undo the good records before it.
// The call returns false in both, so false does not mean the set is unchanged.
TEST(ParameterBlockApply, RefusesPointerRecordsAndRecordsPastTheBlock) {
    const MalformedCase cases[] = {
        {"table record carries a pointer",
         [](RawBlock& b) {
             return b.Record(kParamLUT, "t", std::vector<std::uint8_t>(16, 0xAB)).Record(1, "ok", Int32Bytes(3)).Get();
         },
         {"ok"}},
        {"histogram record",
         [](RawBlock& b) { return b.Record(kParamHistogram, "h", Int32Bytes(4)).Record(1, "ok", Int32Bytes(3)).Get(); },
         {"ok"}},
        {"bitmap record",
         [](RawBlock& b) { return b.Record(kParamBmpHandle, "b", {}).Record(1, "ok", Int32Bytes(3)).Get(); },
         {"ok"}},
        {"size runs past the block",
         [](RawBlock& b) { return b.Record(1, "ok", Int32Bytes(3)).Record(1, "x", Int32Bytes(1)).Patch(20, 500).Get(); },
         {"ok"}},
        {"name runs past the record",
         [](RawBlock& b) { return b.Record(1, "x", Int32Bytes(1)).Patch(4, 100).Get(); },
         {}},
        {"name without its NUL",
         [](RawBlock& b) {
             b.Record(1, "x", Int32Bytes(1));
             return b.Patch(4, 1).Get();  // n = 1 makes 'x' the last name byte
         },
         {}},
        {"value shorter than its type",
         [](RawBlock& b) { return b.Record(kParamDouble, "d", Int32Bytes(1)).Get(); },
         {}},
        {"count claims more records",
         [](RawBlock& b) { return b.Record(1, "ok", Int32Bytes(3)).Count(3).Get(); },
         {"ok"}},
        {"name is not UTF-8",
         [](RawBlock& b) { return b.Record(1, "\xff\xfe", Int32Bytes(3)).Get(); },
         {}},
        {"string without its NUL",
         [](RawBlock& b) { return b.Record(kParamString, "s", {'a', 'b'}).Get(); },
         {}},
        {"control point with a huge count",
         [](RawBlock& b) {
             std::vector<std::uint8_t> value(60, 0);
             // The value holds only 60 bytes, far too few for the 0x40000000 entries claimed here,
             // so the reader must check the count against the record before using it.
             Store<std::int32_t>(value.data() + 16, 0x40000000);
             return b.Record(kParamControlPoint, "cp", value).Get();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared in the loop so that it outlives every use of the block pointer and starts empty
        // for each case.
        RawBlock raw;
        const ParameterBlock* block = c.build(raw);
        DynamicParametersHostIPM set;
        EXPECT_FALSE(set.ApplyRecords(block, true));
        std::vector<wxString> names;
        for (ParamIterator it = set.GetIterator(); it != set.GetEndIterator(); ++it) names.push_back(it.GetName());
        EXPECT_EQ(names, c.applied);
        if (!c.applied.empty()) {
            EXPECT_EQ(set.GetInt("ok"), 3);
        }

        Block copy;
        // The copier is held to the same rules as ApplyRecords: it returns false yet still
        // produces a block with the records that could be read.
        EXPECT_FALSE(CopyBlockWithoutInking("", block, &copy.p));
        ASSERT_NE(copy.p, nullptr);
        EXPECT_EQ(RecordNames(copy.p), c.applied);
    }
}

TEST(ParameterBlockCopy, DropsInkingKeepsOrderEndsWithZero) {
    DynamicParametersHostIPM set;
    for (const char* name : {"f.a", "f.Inking", "f.b.Inking2", "f.c", "g.d", "f.inking"}) set.SetInt(name, 1, false);
    Block block, copy;
    set.WriteBlock("", &block.p);
    ASSERT_TRUE(CopyBlockWithoutInking("", block.p, &copy.p));
    std::vector<wxString> expected;
    // The expected names come from the written block itself, so the test checks that order is kept
    // without assuming which order the set writes in.
    for (const wxString& name : RecordNames(block.p))
        if (!name.Contains("Inking")) expected.push_back(name);
    EXPECT_EQ(RecordNames(copy.p), expected);
    EXPECT_EQ(expected.size(), 4u);  // "inking" differs in case and stays
    const std::int32_t used = ParameterBlockUsedSize(copy.p);
    EXPECT_EQ(ParameterBlockAllocatedSize(copy.p), used + 4);
    EXPECT_EQ(Load<std::int32_t>(copy.bytes() + used), 0);

    // Reuses the filled copy, which is replaced. The prefix drops "g.d" on top of the Inking
    // names, leaving "f.a", "f.c" and "f.inking".
    ASSERT_TRUE(CopyBlockWithoutInking("f.", block.p, &copy.p));
    EXPECT_EQ(RecordNames(copy.p).size(), 3u);

    // A null source or a null destination is refused before the output changes, so the three
    // records of the earlier copy are still there.
    EXPECT_FALSE(CopyBlockWithoutInking("", nullptr, &copy.p));
    EXPECT_FALSE(CopyBlockWithoutInking("", block.p, nullptr));
    EXPECT_EQ(RecordNames(copy.p).size(), 3u);  // untouched by the null calls
}

}  // namespace
