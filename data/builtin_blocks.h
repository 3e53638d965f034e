// The blocks of data/blocks/ compiled into the program.
#pragma once

namespace kx {
class BlockStore;
// Adds every compiled-in block to `store` (normally BuiltinBlocks()).
void RegisterBuiltinBlocks(BlockStore& store);
}  // namespace kx
