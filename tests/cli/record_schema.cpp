/*
 * Checks kestrix-cli JSON records against shapes written in a small JSON notation. CheckFileRecord
 * and CheckErrorRecord each hand their schema and the record to check. check recurses through
 * string leaves, one-element arrays and objects, collecting a message for each mismatch instead of
 * stopping at the first. String leaves list alternative types and go through leafMatches, except
 * two names that check handles itself. Object schemas are compared both ways: the keys the schema
 * requires against the record, then the keys the record has against the schema.
 */
#include "record_schema.h"

namespace kxcli {

namespace {

using Json = nlohmann::ordered_json;

// Leaves are type names ("str", "int", "bool", "null", joined by "|");
// an object describes an object with exactly those keys; an array of one
// element describes an array whose items all have that shape; an object
// with the key "|null" describes that object or null. A key written with a
// leading "?" may be missing ("?path_bytes": only for paths that are not
// UTF-8).
const Json& fileSchema() {
    // Parsed once on the first call and kept; a malformed literal throws from the parse, which
    // fails the first test that checks a record. Besides the notation described above, leaves use
    // "num" for any number, "strmap" for an object of strings under any keys, and "hardcore" for
    // the hardcore list; the value stored under "|null" is never read.
    static const Json s = Json::parse(R"({
  "schema_version": "int", "path": "str", "?path_bytes": "str", "size": "int", "extension": "str",
  "extension_info": { "status": "str",
    "entries": [ { "caption": "str", "function": "str", "function_url": "str", "mime": "str",
                   "classification": "str", "identifying_chars": "str", "program_id": "str",
                   "notes": "str", "company": "str", "company_url": "str" } ],
    "issues": [ "str" ] },
  "content": { "size_text": "str", "created": "str|null", "modified": "str|null", "accessed": "str|null",
    "attributes": { "archive": "bool", "read_only": "bool", "system": "bool", "hidden": "bool",
                    "temporary": "bool", "compressed": "bool" },
    "first_bytes_hex": "str", "first_bytes_text": "str", "binary": "bool" },
  "analysis": { "|null": true, "skip_content": "bool",
    "matches": [ { "entry": "int", "percent": "int", "extensions": "str", "file_type": "str",
                   "url": "str", "signature_length": "int", "structural": "bool" } ],
    "best": "int|null", "rename_offer": "str|null" },
  "pe": { "|null": true, "format": "str",
    "entry_point": { "rva": "int", "raw_offset": "int|null" },
    "image_base": "int", "size_of_image": "int", "size_of_headers": "int", "file_alignment": "int",
    "checksum": "int", "section_alignment": "int", "number_of_sections": "int",
    "mz_header": "int", "pe_header": "int", "optional_header": "int",
    "directories_start": "int", "sections_start": "int",
    "directories": [ { "name": "str", "rva": "int", "size": "int" } ],
    "sections": [ { "name": "str", "rva": "int", "virtual_size": "int", "raw_offset": "int",
                    "raw_size": "int", "characteristics": "int" } ],
    "processed_with": "str",
    "imports": [ { "library": "str", "functions": [ { "thunk_offset": "int",
                    "thunk_value": "int", "ordinal": "int|null", "name": "str", "issues": [ "str" ] } ],
                   "issues": [ "str" ] } ],
    "exports": { "|null": true, "characteristics": "int", "name": "str", "base": "int",
                 "number_of_functions": "int", "number_of_names": "int",
                 "address_of_functions": "int", "address_of_names": "int",
                 "address_of_name_ordinals": "int",
                 "entries": [ { "ordinal": "int", "name": "str", "rva": "int|null", "offset": "int|null",
                                "forwarded": "bool", "issues": [ "str" ] } ],
                 "issues": [ "str" ] },
    "hardcore": "hardcore",
    "issues": [ "str" ],
    "details": { "|null": true,
      "hashes": { "|null": true, "md5": "str", "sha1": "str", "sha256": "str" },
      "import_hash": "str|null", "entropy": "num",
      "section_entropy": [ { "name": "str", "entropy": "num|null" } ],
      "entropy_profile": [ [ "num" ] ],
      "overlay": { "|null": true, "offset": "int", "size": "int", "entropy": "num", "holds_certificates": "bool",
                   "best_match": { "|null": true, "file_type": "str", "extensions": "str", "percent": "int" } },
      "time_stamp": "int", "time_stamp_utc": "str",
      "checksum": { "header": "int", "computed": "int", "matches": "bool" },
      "resources": { "types": [ { "id": "int|null", "name": "str", "count": "int" } ],
        "versions": [ { "language": "int",
          "fixed": { "|null": true, "file_version": "str", "product_version": "str", "file_flags": "int",
                     "file_os": "int", "file_type": "int" },
          "string_tables": [ { "lang_codepage": "str", "strings": "strmap" } ],
          "translations": [ "int" ], "issues": [ "str" ] } ],
        "execution_level": "str|null", "ui_access": "bool|null", "issues": [ "str" ] },
      "rich": { "|null": true, "offset": "int", "key": "int", "computed_checksum": "int", "checksum_valid": "bool",
                "hash": "str|null", "entries": [ { "product_id": "int", "build": "int", "count": "int" } ],
                "issues": [ "str" ] },
      "clr": { "|null": true, "runtime_version": "str|null", "flags": "int|null", "flag_names": [ "str" ],
               "metadata_version": "str|null", "issues": [ "str" ] },
      "debug": { "|null": true,
        "entries": [ { "type": "int", "type_name": "str", "time_stamp": "int", "size": "int", "rva": "int",
                       "raw_offset": "int",
                       "codeview": { "|null": true, "format": "str", "guid": "str", "age": "int", "pdb_path": "str" } } ],
        "issues": [ "str" ] },
      "tls": { "|null": true, "address_of_callbacks": "int|null", "callbacks": [ "int" ], "issues": [ "str" ] },
      "security": { "dll_characteristics": "int", "aslr": "bool", "high_entropy_va": "bool", "dep": "bool",
                    "cfg": "bool", "no_seh": "bool", "force_integrity": "bool", "load_config": "bool",
                    "safe_seh": "bool|null", "stack_cookie": "bool|null", "guard_flags": "int|null",
                    "issues": [ "str" ] },
      "certificates": { "|null": true, "offset": "int", "size": "int",
        "entries": [ { "offset": "int", "length": "int", "revision": "int", "type": "int" } ],
        "signature": { "|null": true, "signer_subject": "str", "signer_issuer": "str", "digest_algorithm": "str",
                       "signed_digest": "str", "computed_digest": "str|null", "digest_matches": "bool|null",
                       "trust_chain_verified": "bool" },
        "issues": [ "str" ] },
      "issues": [ "str" ] } }
})");
    return s;
}

// Splits types at each '|' and accepts v if any alternative fits. For example, "int|null" on 5
// matches at "int"; on "x" both alternatives fail and, with no bar left, the function returns
// false. "num" also accepts integers while "int" rejects 1.5, and an unknown name matches nothing.
bool leafMatches(const std::string& types, const Json& v) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = types.find('|', start);
        // When no bar is left, substr to npos takes the rest of the text as the last alternative.
        const std::string t = types.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if ((t == "str" && v.is_string()) || (t == "int" && v.is_number_integer()) || (t == "num" && v.is_number()) ||
            (t == "bool" && v.is_boolean()) || (t == "null" && v.is_null()))
            return true;
        if (bar == std::string::npos) return false;
        start = bar + 1;
    }
}

// Walks schema and value together and appends one message per mismatch without stopping early, so
// a test sees every deviation at once. where is the dotted path built on the way down, for example
// record.pe.sections[2].name.
void check(const Json& schema, const Json& v, const std::string& where, std::vector<std::string>& problems) {
    if (schema.is_string()) {
        const std::string t = schema.get<std::string>();
        if (t == "strmap") {  // an object of texts under any keys
            if (!v.is_object()) problems.push_back(where + ": expected an object");
            else
                for (auto it = v.begin(); it != v.end(); ++it)
                    if (!it.value().is_string()) problems.push_back(where + "." + it.key() + ": expected str");
            return;
        }
        // Stands for null or for an array of objects with exactly the keys name and length; item
        // is parsed once and checked through the array rule below.
        if (t == "hardcore") {  // null, or a list of {name, length}
            if (v.is_null()) return;
            static const Json item = Json::parse(R"([{ "name": "str", "length": "int" }])");
            check(item, v, where, problems);
            return;
        }
        // The message carries the actual value dumped as JSON.
        if (!leafMatches(t, v)) problems.push_back(where + ": expected " + t + ", got " + v.dump());
        return;
    }
    if (schema.is_array()) {
        if (!v.is_array()) {
            problems.push_back(where + ": expected an array");
            return;
        }
        // Only the schema's first element is used, as the shape of every item; an empty array
        // always passes, and each item's path gets its index.
        for (std::size_t i = 0; i < v.size(); ++i) check(schema[0], v[i], where + "[" + std::to_string(i) + "]", problems);
        return;
    }
    // An object schema with a "|null" key also accepts null; without that key, null gets "expected
    // an object" like any other non-object.
    if (schema.contains("|null") && v.is_null()) return;
    if (!v.is_object()) {
        problems.push_back(where + ": expected an object");
        return;
    }
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        if (it.key() == "|null") continue;
        // A leading '?' is stripped to find the record's key, and an optional key that is absent
        // adds no problem.
        const bool optional = it.key().front() == '?';
        const std::string key = optional ? it.key().substr(1) : it.key();
        if (!v.contains(key)) {
            if (!optional) problems.push_back(where + "." + key + ": missing");
        } else {
            check(it.value(), v[key], where + "." + key, problems);
        }
    }
    // This second pass finds extra keys: a record key is accepted when the schema has it plainly
    // or with a leading '?', so "path_bytes" fits "?path_bytes".
    for (auto it = v.begin(); it != v.end(); ++it)
        if (!schema.contains(it.key()) && !schema.contains("?" + it.key()))
            problems.push_back(where + "." + it.key() + ": not in the schema");
}

}  // namespace

// An empty list means the record has the shape of an analysed file.
std::vector<std::string> CheckFileRecord(const Json& record) {
    std::vector<std::string> problems;
    check(fileSchema(), record, "record", problems);
    return problems;
}

std::vector<std::string> CheckErrorRecord(const Json& record) {
    std::vector<std::string> problems;
    // The error schema is parsed on each call; like the file schema, it lets path_bytes be absent.
    check(Json::parse(R"({ "schema_version": "int", "path": "str", "?path_bytes": "str", "error": "str" })"), record, "record", problems);
    return problems;
}

}  // namespace kxcli
