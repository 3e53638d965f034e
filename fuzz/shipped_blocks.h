// The shipped blocks for the fuzz harnesses, read from data/blocks/ of the
// source tree (the harnesses are built apart from the main build and do not
// link the compiled-in copy). Loaded once; the bytes live as long as the run.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/blocks.h"

namespace kxfuzz {

inline const kx::BlockStore& ShippedBlocks() {
    static std::map<std::string, std::string> texts;
    static const kx::BlockStore store = [] {
        kx::BlockStore s;
        for (const auto& e : std::filesystem::directory_iterator(KX_SOURCE_DIR "/data/blocks")) {
            if (e.path().extension() != ".txt") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            texts[e.path().stem().string()] = text.str();
        }
        for (const auto& [name, text] : texts) s.add(name, text);
        if (!s.find("HEADERSIGS") || !s.find("A")) __builtin_trap();  // not run from a source tree
        return s;
    }();
    return store;
}

}  // namespace kxfuzz
