// The PE details in the records and the text report, on fixtures made by the
// real tools (tools/make_pe_fixtures.sh): a signed program, a .NET assembly,
// a program with TLS callbacks and an appended archive, and a launcher
// linked by Microsoft's linker (Rich header).
#include <gtest/gtest.h>

#include "cli_run.h"
#include "record_schema.h"

using kxcli::RunCli;
using Json = nlohmann::ordered_json;

namespace {

// The folder of the PE fixtures, pasted together from the compile-time KX_SOURCE_DIR, so each test
// path is kDir followed by a file name. The trailing slash is needed for that.
const std::string kDir = KX_SOURCE_DIR "/tests/fixtures/pe/";

// Runs the tool in JSON mode on one fixture and returns that record's pe.details. On the way it
// expects exit code 0, exactly one record and no schema problems. These are EXPECTs, so a failed
// check still lets the caller go on; an empty record list makes at() throw, and the test fails
// there.
Json detailsOf(const std::string& name) {
    const auto r = RunCli({"--json", kDir + name});
    EXPECT_EQ(r.exitCode, 0);
    const auto recs = r.records();
    EXPECT_EQ(recs.size(), 1u);
    EXPECT_EQ(kxcli::CheckFileRecord(recs.at(0)), std::vector<std::string>{});
    return recs.at(0).at("pe").at("details");
}

// Only standard output of a text-mode run is returned; the exit code is not checked here.
std::string textOf(const std::string& name) { return RunCli({kDir + name}).out; }

TEST(CliPeDetails, SignedFileShowsSignerAndMatchingDigest) {
    const Json d = detailsOf("signed.exe");
    const Json& c = d.at("certificates");
    ASSERT_FALSE(c.is_null());
    EXPECT_EQ(c.at("entries").size(), 1u);
    // The table must hold exactly one entry, with type 2.
    EXPECT_EQ(c.at("entries")[0].at("type"), 2);
    const Json& s = c.at("signature");
    EXPECT_EQ(s.at("signer_subject"), "O=Kestrix Tests, CN=Kestrix Throwaway Signer");
    EXPECT_EQ(s.at("signer_issuer"), "O=Kestrix Tests, CN=Kestrix Throwaway Signer");
    EXPECT_EQ(s.at("digest_algorithm"), "SHA-256");
    EXPECT_EQ(s.at("signed_digest"), "8302e6951dc2b1782449169fed24aad5d2b9ac4ed0aab676cd0b4581a2546468");
    EXPECT_EQ(s.at("digest_matches"), true);
    // The digest matches, but the chain is reported as not verified. The text report shows the
    // same fact as "(no trust-chain verification)".
    EXPECT_EQ(s.at("trust_chain_verified"), false);
    // The certificate table at the end is not overlay.
    EXPECT_TRUE(d.at("overlay").is_null());
    // The header checksum of the untouched signed file agrees with the one the tool computes.
    EXPECT_EQ(d.at("checksum").at("matches"), true);
    const std::string text = textOf("signed.exe");
    EXPECT_NE(text.find("(no trust-chain verification)"), std::string::npos);
    EXPECT_NE(text.find("Signer: O=Kestrix Tests, CN=Kestrix Throwaway Signer"), std::string::npos);
}

// Copies the signed fixture, changes one bit and analyses the copy. The signed digest stored in
// the file stays the same, but the digest computed over the image no longer agrees with it.
TEST(CliPeDetails, ChangedSignedFileNoLongerMatches) {
    kxcli::TempDir dir;
    std::string bytes;
    {
        std::FILE* f = std::fopen((kDir + "signed.exe").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    bytes[0x1000] ^= 0x01;  // a byte of the first section
    const std::string path = dir.file("changed.exe");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Calls RunCli directly rather than detailsOf, so the exit code and schema of the changed file
    // are not checked.
    const auto recs = RunCli({"--json", path}).records();
    const Json& s = recs.at(0).at("pe").at("details").at("certificates").at("signature");
    EXPECT_EQ(s.at("digest_matches"), false);
    // The embedded digest is unchanged by the flip, so it must still read the same value as in the
    // untouched file.
    EXPECT_EQ(s.at("signed_digest"), "8302e6951dc2b1782449169fed24aad5d2b9ac4ed0aab676cd0b4581a2546468");
}

TEST(CliPeDetails, DotNetAssembly) {
    const Json d = detailsOf("dotnet-hello.exe");
    const Json& c = d.at("clr");
    EXPECT_EQ(c.at("runtime_version"), "2.5");
    EXPECT_EQ(c.at("flags"), 1);
    EXPECT_EQ(c.at("flag_names"), Json::parse(R"(["ILONLY"])"));
    EXPECT_EQ(c.at("metadata_version"), "v4.0.30319");
    // A well-formed assembly gives an empty issues list.
    EXPECT_EQ(c.at("issues").size(), 0u);
    EXPECT_EQ(d.at("hashes").at("md5"), "8cfbb7c51ee5e798ef8785e07874fb6c");
    EXPECT_EQ(d.at("import_hash"), "f34d5f2d4577ed6d9ceec516c1f5a744");  // mscoree._corexemain
}

TEST(CliPeDetails, TlsCallbacksOverlayAndVersion) {
    const Json d = detailsOf("tls-overlay.exe");
    const Json& t = d.at("tls");
    EXPECT_EQ(t.at("callbacks").size(), 4u);  // two of the program's, two of the C runtime's
    // Callbacks are listed as 64-bit addresses, so the expected value is written as an unsigned
    // long long to compare with the JSON number.
    EXPECT_EQ(t.at("callbacks")[0], 0x140001530ull);
    const Json& o = d.at("overlay");
    // The appended data is reported as starting at 0x3E00 and being 0x80 (128) bytes long.
    EXPECT_EQ(o.at("offset"), 0x3E00);
    EXPECT_EQ(o.at("size"), 0x80);
    const Json& v = d.at("resources").at("versions");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].at("language"), 0x409);
    EXPECT_EQ(v[0].at("fixed").at("file_version"), "1.2.3.4");
    EXPECT_EQ(v[0].at("fixed").at("product_version"), "1.2.0.0");
    // Only the first string table is checked; its code page key and two of its strings come from
    // the fixture's version resource.
    const Json& strings = v[0].at("string_tables")[0].at("strings");
    EXPECT_EQ(v[0].at("string_tables")[0].at("lang_codepage"), "040904B0");
    EXPECT_EQ(strings.at("CompanyName"), "Kestrix Test Fixtures");
    EXPECT_EQ(strings.at("OriginalFilename"), "tls-overlay.exe");
    EXPECT_EQ(v[0].at("translations"), Json::parse("[78644233]"));  // 0x04B00409
    EXPECT_EQ(d.at("security").at("aslr"), true);
    EXPECT_EQ(d.at("security").at("high_entropy_va"), true);
    // nlohmann treats nullptr as JSON null, so this asserts that the file has no certificate
    // table.
    EXPECT_EQ(d.at("certificates"), nullptr);
}

TEST(CliPeDetails, RichHeaderOfMicrosoftLinker) {
    const Json d = detailsOf("rich-cli-32.exe");
    const Json& r = d.at("rich");
    EXPECT_EQ(r.at("offset"), 0x80);
    EXPECT_EQ(r.at("checksum_valid"), true);
    EXPECT_EQ(r.at("hash"), "1ca3980f67d84493bd8f6d647e8d3335");
    ASSERT_EQ(r.at("entries").size(), 7u);
    // The whole entry must equal this object, so an extra or missing key fails the check as well
    // as a wrong value.
    EXPECT_EQ(r.at("entries")[1], Json::parse(R"({"product_id": 1, "build": 0, "count": 91})"));
    EXPECT_EQ(d.at("import_hash"), "0f049ce24e217892c1b7f2d56270827d");
    EXPECT_EQ(d.at("time_stamp_utc"), "2013-05-09 14:21:44 UTC");
    // The checksum the tool computes over the file is expected to be 0x1547D.
    EXPECT_EQ(d.at("checksum").at("computed"), 0x1547D);
    EXPECT_EQ(d.at("security").at("safe_seh"), true);
    EXPECT_EQ(d.at("security").at("stack_cookie"), true);
    EXPECT_EQ(d.at("security").at("aslr"), false);
}

}  // namespace

// This test sits outside the anonymous namespace but still uses kDir and textOf, which are visible
// in the same file. --no-pe-details leaves pe.details null while the sections are still reported.
// The text report then drops its "PE Details" part, which a default run has.
TEST(CliPeDetails, LeftOutOnRequest) {
    const auto r = RunCli({"--json", "--no-pe-details", kDir + "signed.exe"});
    EXPECT_EQ(r.exitCode, 0);
    const auto recs = r.records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(kxcli::CheckFileRecord(recs.at(0)), std::vector<std::string>{});
    EXPECT_TRUE(recs.at(0).at("pe").at("details").is_null());
    EXPECT_FALSE(recs.at(0).at("pe").at("sections").empty());
    const std::string text = RunCli({"--no-pe-details", kDir + "signed.exe"}).out;
    EXPECT_EQ(text.find("PE Details"), std::string::npos);
    EXPECT_NE(textOf("signed.exe").find("PE Details"), std::string::npos);
}
