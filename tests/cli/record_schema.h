// The shape of a kestrix-cli JSON record, and a checker that lists every
// place where a record leaves it (missing or extra keys, wrong types).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kxcli {

// Problems of a record of an analysed file; empty when it has the shape.
std::vector<std::string> CheckFileRecord(const nlohmann::ordered_json& record);
// Problems of a record of a file that could not be analysed.
std::vector<std::string> CheckErrorRecord(const nlohmann::ordered_json& record);

}  // namespace kxcli
