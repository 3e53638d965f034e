// Images for the tests that run the GenOEP plug-in on files: the plug-in
// matches the shipped signature database, so the packed image starts with
// the bytes of a shipped packer pattern.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/oep_finder.h"
#include "core/pe_signatures.h"
#include "data/builtin_blocks.h"
#include "tests/common/pe_builder.h"

namespace kxtest::genoep {

// The shipped database, as the plug-in loads it.
inline const kx::PeSignatureList& ShippedSignatures() {
    static const kx::PeSignatureList list = [] {
        kx::BlockStore store;
        kx::RegisterBuiltinBlocks(store);
        return kx::LoadPeSignatureList(kx::LoadBlockLines(store, "PESIGS").value_or(std::vector<std::string>{}));
    }();
    return list;
}

// The bytes of the first shipped UPX pattern without wildcards (empty when
// the database has none).
inline std::vector<std::uint8_t> ShippedUpxStart() {
    for (const kx::PeSignature& s : ShippedSignatures().Entries) {
        if (s.Name.rfind("[UPX", 0) != 0 || s.Pattern.find('?') != std::string::npos || s.Pattern.size() % 2) continue;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < s.Pattern.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(s.Pattern.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    return {};
}

// An unpacked PE32 image: ImageBase 0x400000, entry point 0x1000, entry
// bytes `xor eax, eax; ret`.
inline PeImageBytes Unpacked(bool pe32plus = false) {
    PeBuilder b;
    b.pe32plus = pe32plus;
    b.entryCode = {0x31, 0xC0, 0xC3};
    return b.Build();
}

// A packed PE32 image: the stub at RVA 0x2000 starts with `start` and ends
// with popad and a jmp rel32 to RVA 0x1240, in an empty first section.
inline constexpr std::uint32_t kPackedOepRva = 0x1240;
inline PeImageBytes Packed(const std::vector<std::uint8_t>& start) {
    PeBuilder b;
    b.sections = {PeSection{"UPX0", 0x1000, 0x1000, 0, 0xE0000080, {}, {}},
                  PeSection{"UPX1", 0x2000, 0x1000, 0x200, 0xE0000040, {}, {}}};
    b.entryPoint = 0x2000;
    std::vector<std::uint8_t> code = start;
    code.insert(code.end(), {0x90, 0x90, 0x61, 0x90, 0x90});
    const auto rel = static_cast<std::uint32_t>(kPackedOepRva - (0x2000 + code.size() + 5));
    code.insert(code.end(), {0xE9, std::uint8_t(rel), std::uint8_t(rel >> 8), std::uint8_t(rel >> 16), std::uint8_t(rel >> 24)});
    b.entryCode = code;
    return b.Build();
}

// The name of the shipped pattern that matches at the image's entry point
// ("" when none does).
inline std::string ShippedMatch(const PeImageBytes& img) {
    const auto image = kx::ReadPeImage(img.view());
    if (!image) return {};
    const kx::EntryPointDetection d = kx::DetectEntryPoint(img.view(), *image, ShippedSignatures());
    return d.Index ? d.Text : std::string();
}

inline void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kxtest::genoep
