/*
 * Holds the help texts of the PE Info page as constant data: a table that pairs each caption and
 * field object name with its text, and one longer text for the original entry point. The table's
 * one null text marks the OEP entry, whose help is kOepHelpText instead, so a lookup by caption or
 * by field name has to fall back to that string when it finds null. All of it is plain C strings
 * with static lifetime, so the pointers can be kept for as long as the program runs.
 */
#include "ui/pe_help.h"

namespace kx {

// The count of 16 must agree with the extern declaration in the included header, or the file fails
// to compile. Entries follow the page's order from top to bottom. Only the last entry has a null
// text, and its help is kOepHelpText. Values such as 400h in the texts are hexadecimal and are
// only shown to the user, never parsed.
const std::array<PeHelpEntry, 16> kPeHelp = {{
    {"Processed with:", "processedWithField",
     "Detects packer/compressor/cryptor/compiler which has processed the file."},
    {"RVA (Relative Virtual Address)", "entryPointRvaField",
     "Contains the EntryPoint's Relative Virtual Address (RVA)."},
    {"RAW (File Offset)", "entryPointRawField", "Contains the EntryPoint's File Offset (RAW Offest)."},
    {"ImageBase:", "imageBaseField",
     "It's the preferred load address for the PE file. For example, if the value in this field is 400000h, the PE "
     "loader will try to load the file into the virtual address space starting at 400000h. The word \"preferred\" "
     "means that the PE loader may not load the file at that address if some other module already occupied that "
     "address range."},
    {"SizeOfImage:", "sizeOfImageField",
     "The overall size of the PE image in memory. It's the sum of all headers and sections aligned to "
     "SectionAlignment."},
    {"SizeOfHeaders:", "sizeOfHeadersField",
     "The size of all headers+section table. In short, this value is equal to the file size minus the combined size "
     "of all sections in the file. You can also use this value as the file offset of the first section in the PE "
     "file."},
    {"FileAlignment:", "fileAlignmentField",
     "The granularity of the alignment of the sections in the file. For example, if the value in this field is 512 "
     "(200h), each section must start at multiples of 512 bytes. If the first section is at file offset 200h and the "
     "size is 10 bytes, the next section must be located at file offset 400h: the space between file offsets 522 and "
     "1024 is unused/undefined."},
    {"CheckSum:", "checkSumField", "Contains unique DWORD (something like unique file identifier)"},
    {"SectionAlignment:", "sectionAlignmentField",
     "The granularity of the alignment of the sections in memory. For example, if the value in this field is 4096 "
     "(1000h), each section must start at multiples of 4096 bytes. If the first section is at 401000h and its size is "
     "10 bytes, the next section must be at 402000h even if the address space between 401000h and 402000h will be "
     "mostly unused."},
    {"NumberOfSections:", "numberOfSectionsField", " Contains the number of sections that are in the file."},
    {"MZHeader:", "mzHeaderField", "Contains pointer to the MZ Header start."},
    {"PEHeader:", "peHeaderField", "Contains pointer to the Pe Header."},
    {"SectionsStart:", "sectionsStartField", "Contains pointer to the Section Table."},
    {"OptionalHeader:", "optionalHeaderField",
     "Contains pointer to the Optional Header (a structure that contains information about the logical layout of "
     "the PE file. Despite the \"Optional\" in its name, it's always present)."},
    {"DirectoriesStart:", "directoriesStartField", "Contains pointer to the Directory Entries start."},
    {"Original EntryPoint (OEP) (With ImageBase):", "oepField", nullptr},
}};

// Adjacent string literals are joined at compile time with nothing added between them, so each
// piece must carry its own spaces. A line break is a single \r, as the header requires, and "\r\r"
// makes a blank line between paragraphs.
const char* const kOepHelpText =
    "If the application has been mutated/packed/crypted/compressed then the OEP\r(Original EntryPoint) differs from "
    "the EntryPoint specified above because at the EP\rspecified above the unpacking/decrypting/decompressing "
    "routine (if there is one)\rtakes place, and then jumps at the OEP (Original EntryPoint) where the REAL "
    "application\ris executed.\r\rBy pushing that button Kestrix will atempt to find the OEP.\r\rIf the file was NOT "
    "compressed/packed/mutated/encrypted then it will show the same EntryPoint\ras above.\r\rAt DLL files (Dynamic "
    "Link Library) this method will not work.\r\rNOTE: This will execute the file, so if you don`t want to run the "
    "file, do NOT push that button.";

}  // namespace kx
