# Compiles each block file data/blocks/NAME.txt into the program as the named
# block NAME, with the assembler's .incbin (fast to build, no conversion).
# The same generated source serves ELF (Linux) and PE/COFF (Windows): only
# the section directives and the C symbol prefix differ, and the C
# preprocessor picks them. The assembler checks every included block against
# the size its file had when the build was configured, so a block that is not
# the committed file stops the build.
# The blocks are named here: a missing one stops the build.
set(KX_BLOCK_NAMES A B C D E F G H HEADERSIGS I J K L M N NUMBERS O P PESIGS Q R S SYMBOLS T U V W X Y Z)
set(KX_BLOCK_FILES "")
foreach(name ${KX_BLOCK_NAMES})
  list(APPEND KX_BLOCK_FILES ${CMAKE_SOURCE_DIR}/data/blocks/${name}.txt)
endforeach()
# A changed block reconfigures, so the sizes below follow the files.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KX_BLOCK_FILES})
set(KX_BLOCKS_S ${CMAKE_BINARY_DIR}/generated/blocks.S)
set(KX_BLOCKS_CPP ${CMAKE_BINARY_DIR}/generated/blocks_table.cpp)
set(S_TEXT [=[// Generated: the blocks of data/blocks/, included byte for byte.
#define KX_CAT2(a, b) a##b
#define KX_CAT(a, b) KX_CAT2(a, b)
// C names carry the platform's prefix (an underscore on 32-bit Windows).
#ifdef __USER_LABEL_PREFIX__
#define KX_SYM(name) KX_CAT(__USER_LABEL_PREFIX__, name)
#else
#define KX_SYM(name) name
#endif
#if defined(_WIN32)
    .section .rdata,"dr"
#else
    .section .rodata
#endif
]=])
set(CPP_DECL "")
set(CPP_ADD "")
set(i 0)
foreach(f ${KX_BLOCK_FILES})
  get_filename_component(name ${f} NAME_WE)
  file(SIZE ${f} size)
  string(APPEND S_TEXT "    .global KX_SYM(kx_block_${i}_begin)\n    .global KX_SYM(kx_block_${i}_end)\n    .balign 16\n"
                       "KX_SYM(kx_block_${i}_begin):\n    .incbin \"${f}\"\nKX_SYM(kx_block_${i}_end):\n    .byte 0\n"
                       "    .if (KX_SYM(kx_block_${i}_end) - KX_SYM(kx_block_${i}_begin)) != ${size}\n"
                       "    .error \"block ${name}: the embedded bytes are not data/blocks/${name}.txt (${size} bytes)\"\n"
                       "    .endif\n")
  string(APPEND CPP_DECL "extern \"C\" const char kx_block_${i}_begin[];\nextern \"C\" const char kx_block_${i}_end[];\n")
  string(APPEND CPP_ADD "    store.add(\"${name}\", std::string_view(kx_block_${i}_begin, static_cast<std::size_t>(kx_block_${i}_end - kx_block_${i}_begin)));\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND S_TEXT "#if defined(__ELF__)\n    .section .note.GNU-stack,\"\",@progbits\n#endif\n")
file(CONFIGURE OUTPUT ${KX_BLOCKS_S} CONTENT "${S_TEXT}")
file(CONFIGURE OUTPUT ${KX_BLOCKS_CPP} CONTENT "// Generated: the blocks compiled into the program.\n#include \"core/blocks.h\"\n#include \"data/builtin_blocks.h\"\n${CPP_DECL}\nnamespace kx {\nvoid RegisterBuiltinBlocks(BlockStore& store) {\n${CPP_ADD}}\n}  // namespace kx\n")
add_library(kestrix_data STATIC ${KX_BLOCKS_S} ${KX_BLOCKS_CPP})
set_source_files_properties(${KX_BLOCKS_S} PROPERTIES OBJECT_DEPENDS "${KX_BLOCK_FILES}")
target_link_libraries(kestrix_data PUBLIC kestrix_core)
set_target_properties(kestrix_data PROPERTIES POSITION_INDEPENDENT_CODE ON)
