// The original-entry-point finder on images built here: unpacked entry
// points, packer stubs with and without a readable tail jump, and broken files.
#include <gtest/gtest.h>

#include "core/oep_finder.h"
#include "tests/common/pe_builder.h"

using namespace kx;
using kxtest::PeBuilder;
using kxtest::PeImageBytes;
using kxtest::PeSection;

namespace {

// Byte for byte these equal the hex patterns that TestSignatures pairs with the packer name and
// the compiler name, so an entry point starting with either one matches that signature.
const std::vector<std::uint8_t> kPackerStart = {0x60, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x5D};
const std::vector<std::uint8_t> kCompilerStart = {0x55, 0x8B, 0xEC, 0x6A, 0xFF};

// Names and patterns alternate in the list. Every search in this file knows only these two
// signatures, through Find.
PeSignatureList TestSignatures() {
    return LoadPeSignatureList({"[Test Packer 1.0]", "60E8000000005D", "[Microsoft Visual C++ v6.0]", "558BEC6AFF"});
}

// A packed image as packers lay it out: an empty first section that the stub
// fills at run time (the original code lives there) and the stub's section.
constexpr std::uint64_t kBase = 0x400000;
// Lies inside UPX0 (0x1000 up to 0x2000), which has no raw bytes, so a finder can reach this
// address only by decoding a jump, never by reading code there.
constexpr std::uint32_t kOepRva = 0x1240;
constexpr std::uint32_t kStubRva = 0x2000;
// The end of UPX1's virtual range, 0x2000 + 0x1000; a tail-jump target has to fall below it.
constexpr std::uint32_t kSizeOfImage = 0x3000;

// The stub becomes the entry code at kStubRva. stubRawSize sets how many file bytes UPX1 has, and
// that bounds how far the tail-jump search can read.
PeBuilder PackedBuilder(const std::vector<std::uint8_t>& stub, std::uint32_t stubRawSize = 0x200) {
    PeBuilder b;
    // UPX0's raw size is 0, so the file holds nothing for the range where the original entry point
    // lies.
    b.sections = {PeSection{"UPX0", 0x1000, 0x1000, 0, 0xE0000080, {}, {}},
                  PeSection{"UPX1", kStubRva, 0x1000, stubRawSize, 0xE0000040, {}, {}}};
    b.entryPoint = kStubRva;
    b.entryCode = stub;
    return b;
}

// Stub code after the packer's recognised start; filler bytes are `nop`.
struct Stub {
    std::vector<std::uint8_t> code = kPackerStart;
    Stub& Fill(std::size_t n) {
        code.insert(code.end(), n, 0x90);
        return *this;
    }
    Stub& Raw(std::initializer_list<std::uint8_t> b) {
        code.insert(code.end(), b);
        return *this;
    }
    // popad, `gap` bytes, jmp rel32 to `target` (an RVA).
    Stub& PopadJmp(std::uint32_t target, std::size_t gap = 4) {
        Raw({0x61});
        Fill(gap);
        // The displacement counts from the end of the 5-byte jmp, with the code starting at
        // kStubRva. For Stub().Fill(20).PopadJmp(kOepRva), the 7 start bytes, 20 fill bytes, popad
        // and 4 gap bytes make 32, so the jmp ends at 0x2025. The target 0x1240 then gives -0xDE5,
        // which is written as 0xFFFFF21B.
        const auto end = static_cast<std::int64_t>(kStubRva + code.size() + 5);
        return Rel32(0xE9, static_cast<std::uint32_t>(static_cast<std::int64_t>(target) - end));
    }
    // push imm32 (`va`), ret.
    Stub& PushRet(std::uint32_t va) {
        // The pushed value is an absolute address, not an RVA, so callers pass kBase plus an RVA.
        // Push and ret together take 6 bytes.
        Rel32(0x68, va);
        return Raw({0xC3});
    }
    // Writes the opcode and then the 32-bit value little-endian, five bytes in all.
    Stub& Rel32(std::uint8_t op, std::uint32_t v) {
        return Raw({op, std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
    }
};

// Because every call uses the same two-signature list, any stub that starts with kPackerStart
// reports the packer's name.
OepFinding Find(const PeImageBytes& img) { return FindOriginalEntryPoint(img.view(), TestSignatures()); }

}  // namespace

TEST(OepFinder, CompilerNamesAreToldFromPackers) {
    const struct {
        const char* name;
        bool compiler;
    } cases[] = {
        {"[Microsoft Visual C++ v6.0]", true},
        {"[Borland Delphi v6.0 - v7.0]", true},
        {"[MinGW GCC v2.x]", true},
        {"[.NET executable]", true},
        {"[watcom c/c++ dll]", true},  // without regard to case
        {"[UPX 0.80 - 0.84]", false},
        // A packer named first, the packed program's compiler after it.
        {"[FSG v1.10 (Eng) -> dulek/xt -> (Microsoft Visual C++ 6.0)]", false},
        {"[UPX v0.89.6 - v1.02 / v1.05 -v1.22 (Delphi) stub]", false},
        {"[PseudoSigner 0.2 [Microsoft Visual C++ 7.0 DLL] --> Anorganix]", false},
    };
    // A name that leads with a packer stays a packer even when a compiler is named later inside
    // the brackets, as the last three cases show.
    for (const auto& c : cases) EXPECT_EQ(NamesCompiler(c.name), c.compiler) << c.name;
}

TEST(OepFinder, UnpackedEntryPointIsTheOriginalOne) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> code;
        const char* matched;
    } cases[] = {
        {"no pattern matches", {0x31, 0xC0, 0xC3}, ""},
        {"a compiler's pattern matches", kCompilerStart, "[Microsoft Visual C++ v6.0]"},
    };
    for (const auto& c : cases) {
        // Two image bases show that the reported address is the base plus the entry RVA, not a
        // fixed value.
        for (const std::uint64_t base : {std::uint64_t{0x400000}, std::uint64_t{0x10000000}}) {
            PeBuilder b;
            b.imageBase = base;
            b.entryPoint = 0x1010;
            b.entryCode = c.code;
            const OepFinding f = Find(b.Build());
            // With no packer matched, the entry point itself is the answer, whether or not a
            // compiler pattern matched. MatchedName stays empty when nothing matched.
            EXPECT_EQ(f.Outcome, OepOutcome::NoPacker) << c.name;
            EXPECT_EQ(f.Address, base + 0x1010) << c.name;
            EXPECT_EQ(f.MatchedName, c.matched) << c.name;
            EXPECT_FALSE(f.Jump) << c.name;
        }
    }
}

TEST(OepFinder, PackerStubTailJump) {
    using K = TailJumpKind;
    const std::uint64_t oep = kBase + kOepRva;
    const std::uint32_t reach = oep_limits::kPopadReach;
    // Each stub follows kPackerStart, and every case without a tail jump expects address 0 and no
    // jump kind. The reach cases put the jmp kPopadReach bytes after the popad byte, which is
    // found, and then one byte further, which is not. Accepted targets lie in [0, SizeOfImage) as
    // a jmp RVA or in [kBase, kBase + SizeOfImage) as a pushed address. A jmp back into the stub
    // is passed over and the search goes on.
    const struct {
        const char* name;
        Stub stub;
        OepOutcome outcome;
        std::optional<K> kind;
        std::uint64_t address;
    } cases[] = {
        {"popad, jmp rel32", Stub().Fill(20).PopadJmp(kOepRva), OepOutcome::TailJump, K::PopadJmp, oep},
        {"push imm32 / ret", Stub().Fill(20).PushRet(oep), OepOutcome::TailJump, K::PushRet, oep},
        {"jmp at the farthest place after popad", Stub().PopadJmp(kOepRva, reach - 1), OepOutcome::TailJump,
         K::PopadJmp, oep},
        {"jmp too far after popad", Stub().PopadJmp(kOepRva, reach), OepOutcome::NoTailJump, {}, 0},
        {"a backward jmp to the image start", Stub().PopadJmp(0), OepOutcome::TailJump, K::PopadJmp, kBase},
        {"no tail jump", Stub().Fill(64), OepOutcome::NoTailJump, {}, 0},
        {"jmp target at SizeOfImage", Stub().PopadJmp(kSizeOfImage), OepOutcome::NoTailJump, {}, 0},
        {"jmp target below the image", Stub().PopadJmp(static_cast<std::uint32_t>(-16)), OepOutcome::NoTailJump, {}, 0},
        {"push of an address below the image base", Stub().PushRet(kOepRva), OepOutcome::NoTailJump, {}, 0},
        {"push of an address past the image", Stub().PushRet(kBase + kSizeOfImage), OepOutcome::NoTailJump, {}, 0},
        {"push without ret", Stub().Rel32(0x68, oep).Raw({0x90}), OepOutcome::NoTailJump, {}, 0},
        // A jump into the stub itself is a loop of the stub, not its end.
        {"jmp back into the stub, then push/ret", Stub().PopadJmp(kStubRva + 2).PushRet(oep + 4), OepOutcome::TailJump,
         K::PushRet, oep + 4},
        {"first tail jump in file order wins", Stub().PushRet(oep + 8).PopadJmp(kOepRva), OepOutcome::TailJump,
         K::PushRet, oep + 8},
    };
    for (const auto& c : cases) {
        const OepFinding f = Find(PackedBuilder(c.stub.code).Build());
        EXPECT_EQ(f.Outcome, c.outcome) << c.name;
        EXPECT_EQ(f.Jump, c.kind) << c.name;
        EXPECT_EQ(f.Address, c.address) << c.name;
        // Every stub begins with kPackerStart, so the packer's name is reported whatever the
        // tail-jump outcome.
        EXPECT_EQ(f.MatchedName, "[Test Packer 1.0]") << c.name;
    }
}

TEST(OepFinder, TailJumpSearchStaysInTheStubsSectionAndLimit) {
    // A tail jump just inside the limit is found; one just past it is not.
    const std::uint32_t limit = oep_limits::kMaxStubScan;
    // PushRet takes 6 bytes. Placed at limit - 6 it ends exactly at the scan limit and is found;
    // placed at limit - 5 its last byte falls one past the limit.
    for (const std::uint32_t jumpAt : {limit - 6, limit - 5}) {
        Stub s;
        // Filling up to jumpAt puts the push at that offset from the stub's start. The raw size of
        // twice the limit keeps the section end from being what stops the search.
        s.Fill(jumpAt - s.code.size()).PushRet(kBase + kOepRva);
        const OepFinding f = Find(PackedBuilder(s.code, 2 * limit).Build());
        EXPECT_EQ(f.Outcome, jumpAt + 6 <= limit ? OepOutcome::TailJump : OepOutcome::NoTailJump) << jumpAt;
    }

    // The stub section ends with popad and the jmp's first byte; the next
    // section's raw data (right after it in the file) holds the operand.
    Stub s;
    // Filling to 0x200 - 2 and then adding popad and the jmp opcode makes the stub end exactly at
    // UPX1's default raw size of 0x200.
    s.Fill(0x200 - s.code.size() - 2).Raw({0x61, 0xE9});
    PeBuilder b = PackedBuilder(s.code);
    // This is the displacement the jmp would need: its opcode sits at stub offset 0x1FF, so the
    // instruction ends at kStubRva + 0x204.
    const std::uint32_t rel = kOepRva - (kStubRva + 0x200 + 4);
    b.sections.push_back(PeSection{".rsrc", 0x3000, 0x1000, 0x200, 0x40000040,
                                   {std::uint8_t(rel), std::uint8_t(rel >> 8), std::uint8_t(rel >> 16),
                                    std::uint8_t(rel >> 24)},
                                   {}});
    const PeImageBytes img = b.Build();
    // The case means something only if the .rsrc raw data directly follows UPX1's in the file, so
    // that the operand bytes really are there to read.
    ASSERT_EQ(img.layout.sectionRaw[2], img.layout.sectionRaw[1] + 0x200);
    // Expecting NoTailJump shows that the search stops at the section's raw end instead of reading
    // on into the next section.
    EXPECT_EQ(Find(img).Outcome, OepOutcome::NoTailJump);

    // A stub cut short by the end of the file: the search stops at the end.
    Stub cut;
    cut.Fill(8).Raw({0x61, 0xE9, 0x10});
    PeImageBytes short_ = PackedBuilder(cut.code).Build();
    // 7 + 8 + 3 = 18 stub bytes remain, so the file ends one byte into the jmp's four-byte
    // operand.
    short_.Resize(*short_.layout.entryOffset + cut.code.size());
    EXPECT_EQ(Find(short_).Outcome, OepOutcome::NoTailJump);
}

TEST(OepFinder, NoAnswerForBrokenFiles) {
    // An entry RVA of 0x8000 lies past the sections of the default image.
    const auto entryOutside = [] {
        PeBuilder b;
        b.entryPoint = 0x8000;
        return b.Build();
    };
    const auto cutBeforeEntry = [] {
        PeImageBytes img = PeBuilder().Build();
        // Cutting the file at the entry's file offset leaves no byte to read at the entry point.
        img.Resize(*img.layout.entryOffset);
        return img;
    };
    const auto baseNear2To64 = [] {
        PeBuilder b;
        b.pe32plus = true;
        // Any entry RVA of 0x1000 or more carries the image base plus the entry past 2^64.
        b.imageBase = 0xFFFFFFFFFFFFF000ULL;
        return b.Build();
    };
    PeImageBytes notPe;
    // Four bytes cannot hold the e_lfanew field at offset 60, so this is no PE.
    notPe.bytes = {'M', 'Z', 0x90, 0x00};
    const struct {
        const char* name;
        PeImageBytes img;
        OepOutcome outcome;
    } cases[] = {
        {"not a PE image", notPe, OepOutcome::NotPe},
        {"empty file", PeImageBytes{}, OepOutcome::NotPe},
        {"entry point in no section", entryOutside(), OepOutcome::NoEntrySection},
        {"file ends before the entry point", cutBeforeEntry(), OepOutcome::NoEntrySection},
        {"image base + entry point passes 2^64", baseNear2To64(), OepOutcome::AddressWraps},
    };
    for (const auto& c : cases) {
        const OepFinding f = Find(c.img);
        EXPECT_EQ(f.Outcome, c.outcome) << c.name;
        // Every failing outcome reports address 0.
        EXPECT_EQ(f.Address, 0u) << c.name;
    }
}
