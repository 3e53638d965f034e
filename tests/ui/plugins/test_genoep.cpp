// A stand-in OEP finder for the window tests: answers 0x00401000 for any file
// and scribbles on the caller's variable, which the program must ignore.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::uint32_t DoMyJob(std::uint32_t* result, const char* path,
                                                                         std::uint32_t magic) {
    if (result) *result = 0xDEADBEEF;
    if (!path || magic != 0x50456944) return 0;
    return 0x00401000;
}
