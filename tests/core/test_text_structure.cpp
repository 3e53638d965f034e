#include <gtest/gtest.h>

#include "core/header_match.h"
#include "core/text_structure.h"

using namespace kx;

namespace {

bool Holds(const std::string& file, const char* line) {
    return StructuralLineHolds(line, ReadTextStructure(ByteView(file)));
}

struct Case {
    const char* what;
    std::string file;
    const char* line;
    bool holds;
};

std::string Wide(const std::string& ascii, bool little) {
    std::string out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (char c : ascii) {
        if (!little) out.push_back('\0');
        out.push_back(c);
        if (little) out.push_back('\0');
    }
    return out;
}

TEST(TextStructure, EachTestHoldsForItsFormatAndNotForNearMisses) {
    const std::vector<Case> cases = {
        // JSON: an object or array, checked all the way (not by its first character)
        {"object", " \n{\"a\": [1, -2.5e3, true, null, \"x\\u0041\"]}\n", "@json", true},
        {"array of one number", "[1]", "@json", true},
        {"after a byte-order mark", "\xEF\xBB\xBF{}", "@json", true},
        {"INI section is no array", "[main]\nkey=1\n", "@json", false},
        {"MPL2 line is no array", "[1][20]Hello\n", "@json", false},
        {"unclosed in a whole file", "{\"a\": 1", "@json", false},
        {"trailing text", "{\"a\": 1} and more", "@json", false},
        {"single quotes", "{'a': 1}", "@json", false},
        {"control byte in a string", "{\"a\": \"x\ty\"}", "@json", false},
        {"a bare number", "12", "@json", false},
        {"two lines of objects", "{\"a\":1}\n{\"b\":2}\n", "@jsonl", true},
        {"two objects are no single value", "{\"a\":1}\n{\"b\":2}\n", "@json", false},
        {"too deep", std::string(200, '[') + std::string(200, ']'), "@json", false},
        // XML: root element and namespace, past declaration, comments and DOCTYPE
        {"Atom", "<?xml version=\"1.0\"?>\n<!-- x -->\n<feed xmlns=\"http://www.w3.org/2005/Atom\">",
         "@xml:{http://www.w3.org/2005/Atom}feed", true},
        {"Atom namespace on a prefix", "<a:feed xmlns:a='http://www.w3.org/2005/Atom'/>",
         "@xml:{http://www.w3.org/2005/Atom}feed", true},
        {"feed in another namespace", "<feed xmlns=\"urn:other\">", "@xml:{http://www.w3.org/2005/Atom}feed", false},
        {"SVG without declaration", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\">",
         "@xml:{http://www.w3.org/2000/svg}svg", true},
        {"RSS has no namespace", "<?xml version=\"1.0\"?><rss version=\"2.0\">", "@xml:rss", true},
        {"a namespaced rss is another thing", "<rss xmlns=\"urn:x\">", "@xml:rss", false},
        {"any root of a namespace", "<article xmlns=\"http://docbook.org/ns/docbook\">",
         "@xml:{http://docbook.org/ns/docbook}*", true},
        {"DOCTYPE public identifier",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
         "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\" [ <!ENTITY a \"b>\"> ]>\n<book>",
         "@doctype:-//OASIS//DTD DocBook", true},
        {"start tag cut", "<feed xmlns=\"http://www.w3.org/2005/Atom", "@xml:{http://www.w3.org/2005/Atom}feed",
         false},
        {"text before the root", "hello <rss>", "@xml:rss", false},
        {"WPL instruction", "<?wpl version=\"1.0\"?>\n<smil>", "@playlist:wpl", true},
        // HTML and PHP
        {"HTML doctype", "<!DOCTYPE html>\n<html lang=en>", "@html", true},
        {"HTML with PHP inside", "<!DOCTYPE html>\n<html><?php echo 1; ?></html>", "@php", true},
        {"PHP at the start", "<?php\necho 1;\n", "@php", true},
        {"plain HTML is no PHP", "<html><body>x</body></html>", "@php", false},
        // interpreter lines
        {"python3", "#!/usr/bin/python3\n", "@script:python", true},
        {"env with version", "#!/usr/bin/env python3.11\n", "@script:python", true},
        {"env -S with options", "#!/usr/bin/env -S python3 -u\n", "@script:python", true},
        {"env -S joined", "#!/usr/bin/env -Sperl -w\n", "@script:perl", true},
        {"env -u takes a value", "#!/usr/bin/env -u LANG ruby\n", "@script:ruby", true},
        {"env with a setting", "#!/usr/bin/env LC_ALL=C awk -f\n", "@script:awk", true},
        {"space after #!", "#! /bin/sh\n", "@script:sh|dash", true},
        {"tclsh version", "#!/usr/bin/tclsh8.6\n", "@script:tclsh|wish", true},
        {"bash is no sh", "#!/bin/bash\n", "@script:sh|dash", false},
        {"no interpreter line", "python3 x.py\n", "@script:python", false},
        // PEM
        {"certificate", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n", "@pem:CERTIFICATE", true},
        {"after openssl's description lines", "Bag Attributes\n    localKeyID: 01\nsubject=CN = x\n\n"
                                              "-----BEGIN PRIVATE KEY-----\nMIIE\n",
         "@pem:PRIVATE KEY|RSA PRIVATE KEY", true},
        {"quoted in prose", "To make one, paste it here\n-----BEGIN CERTIFICATE-----\n", "@pem:CERTIFICATE", false},
        {"other label", "-----BEGIN PUBLIC KEY-----\n", "@pem:CERTIFICATE", false},
        // INI, desktop entries, systemd units
        {"desktop entry", "# c\n[Desktop Entry]\nName=X\nName[de]=Y\nExec=x %F\n", "@ini:Desktop Entry", true},
        {"service", "[Unit]\nDescription=x\n\n[Service]\nExecStart=/bin/true\n\n[Install]\nWantedBy=m\n",
         "@ini:Unit|Install&Service", true},
        {"service without its type section", "[Unit]\nDescription=x\n", "@ini:Unit|Install&Service", false},
        {"section names ignore case", "[playlist]\nFile1=a.mp3\n", "@ini:Playlist", true},
        {"plain INI", "; c\n[core]\n\tbare = false\nname : value\n", "@ini", true},
        {"TOML is no INI", "[package]\nname = \"sample\"\nversion = \"0.1.0\"\nedition = 2021\n", "@ini", false},
        {"TOML", "[package]\nname = \"sample\"\nversion = \"0.1.0\"\nedition = 2021\n", "@toml", true},
        {"TOML array tables", "[[bin]]\nname = 1\n[[bin]]\nname = 2\n", "@toml", true},
        {"key before any section", "key=1\n[s]\nk=2\n", "@ini", false},
        {"prose after a section", "[s]\nk=1\nthis is prose\nmore prose\n", "@ini", false},
        {"one stray line in many", [] {
             std::string s = "[s]\n";
             for (int i = 0; i < 25; ++i) s += "k" + std::to_string(i) + "=1\n";
             return s + "stray\n";
         }(),
         "@ini", true},
        // subtitles
        {"SubRip", "1\n00:00:01,000 --> 00:00:02,500\nHi\n", "@subtitle:srt", true},
        {"SubRip with CRLF and a BOM", "\xEF\xBB\xBF" "1\r\n00:00:01.000 --> 00:00:02.500\r\nHi\r\n",
         "@subtitle:srt", true},
        {"a time range in prose", "The show ran 00:00:01,000 --> 00:00:02,500 long\n", "@subtitle:srt", false},
        {"WebVTT", "WEBVTT - title\n\n00:01.000 --> 00:02.000\nx\n", "@subtitle:webvtt", true},
        {"WEBVTTX is not WebVTT", "WEBVTTX\n", "@subtitle:webvtt", false},
        {"MicroDVD", "{1}{25}Hello\n{30}{}World\n", "@subtitle:microdvd", true},
        {"MPL2", "[1][20]Hello\n[30][40]World\n", "@subtitle:mpl2", true},
        {"a JSON array is no MPL2", "[1]\n", "@subtitle:mpl2", false},
        {"ASS", "[Script Info]\nScriptType: v4.00+\n", "@subtitle:ass", true},
        {"SSA", "[Script Info]\nScriptType: v4.00\n", "@subtitle:ssa", true},
        {"MPSub", "TITLE=x\nFORMAT=TIME\n\n0 1.5\nHello\n", "@subtitle:mpsub", true},
        {"FORMAT in another file", "FORMAT=TIME\nhello world\n", "@subtitle:mpsub", false},
        // playlists, man pages
        {"M3U", "#EXTM3U\n#EXTINF:1,x\na.mp3\n", "@playlist:m3u", true},
        {"HLS", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n", "@playlist:m3u8", true},
        {"man page", ".\\\" comment\n.de XX\n..\n.TH LS 1\n.SH NAME\n", "@man", true},
        {"mdoc", ".Dd March 1, 2020\n.Dt LS 1\n", "@man", true},
        {"text before .TH", "Hello\n.TH LS 1\n", "@man", false},
        // text encodings with byte-order marks
        {"UTF-16LE text", Wide("Hello\r\n", true), "@text:utf-16le", true},
        {"UTF-16BE text", Wide("Hello\r\n", false), "@text:utf-16be", true},
        {"UTF-32LE text", std::string("\xFF\xFE\0\0H\0\0\0i\0\0\0", 12), "@text:utf-32le", true},
        {"FF FE then control codes", std::string("\xFF\xFE\x01\x00\x02\x00", 6), "@text:utf-16le", false},
        {"lone surrogate", std::string("\xFF\xFE\x00\xDC" "a\0", 6), "@text:utf-16le", false},
        {"XML in UTF-16", Wide("<rss version=\"2.0\">", true), "@xml:rss", true},
        // diffs and tables
        {"unified diff", "diff --git a/x.c b/x.c\nindex 1..2 100644\n--- a/x.c\n+++ b/x.c\n@@ -1,2 +1,2 @@\n-a\n+b\n",
         "@diff", true},
        {"format-patch mail", "From 0123 Mon Sep 17 00:00:00 2001\nFrom: A <a@b>\nSubject: [PATCH] x\n\n---\n"
                              "--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n",
         "@diff", true},
        {"context diff", "*** a.c\t2020\n--- b.c\t2020\n***************\n*** 1 ****\n", "@diff", true},
        {"a rule line in prose is no diff", "Title\n--- \nsome text\n+++ more\n", "@diff", false},
        {"CSV", "name,size,date\nx,1,2020\n\"a, b\",2,2021\n", "@table:csv", true},
        {"TSV of two lines", "date\titem\tamount\n2023-11-01\tbread\t2.50\n", "@table:tsv", true},
        {"rows of different widths", "a,b,c\n1,2\n3,4,5\n", "@table:csv", false},
        {"C data is no table", "static int t[] = {\n  1, 2, 3,\n  4, 5, 6,\n};\n", "@table:csv", false},
        {"prose with a comma is no table", "Hello, world.\n", "@table:csv", false},
        {"JSON is no guess", "{\"a\": 1,\n \"b\": 2}\n", "@table:csv", false},
        // binary data holds no test, an unknown test holds for nothing
        {"binary", std::string("{\"a\":\0}", 7), "@json", false},
        {"unknown test", "{}", "@yaml", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Holds(c.file, c.line), c.holds) << c.what << ": " << c.line;
}

TEST(TextStructure, JsonCutByTheWindowStillCountsOnlyInALongerFile) {
    std::string big = "{\"items\": [";
    while (big.size() < StructureWindowBytes + 100) big += "{\"name\": \"entry\", \"value\": 12345},";
    EXPECT_TRUE(Holds(big, "@json"));  // longer than the window: the cut is the window's
    const std::string whole = big.substr(0, StructureWindowBytes - 10);
    EXPECT_FALSE(Holds(whole, "@json"));  // the whole file, unclosed
}

TEST(TextStructure, RankLengthsPutStructureAboveAFewPrintableWords) {
    EXPECT_EQ(SignatureRankLength("@json"), 64u);
    EXPECT_EQ(SignatureRankLength("@ini"), 16u);
    EXPECT_EQ(SignatureRankLength("@code:python"), 24u);
    EXPECT_EQ(SignatureRankLength("@table:csv"), 24u);
    EXPECT_EQ(SignatureRankLength("@diff"), 64u);
    EXPECT_TRUE(IsKeywordGuessLine("@code:c"));
    EXPECT_FALSE(IsKeywordGuessLine("@script:python"));
    EXPECT_EQ(SignatureRankLength("@text:utf-16le"), 8u);
    EXPECT_EQ(SignatureRankLength("636C617373"), 10u);
    EXPECT_TRUE(IsStructuralLine("@man"));
    EXPECT_FALSE(IsStructuralLine("4D5A"));
}

// Structural entries stand in the same table and list as byte signatures:
// the index, the first (index-less) search and the direct rule agree, content
// strings still apply, and the ranking weighs a test above printable words.
TEST(TextStructure, StructuralEntriesMatchAndRankInTheSameList) {
    HeaderSignatureTable t;
    const auto add = [&t](const char* sig, const char* content, const char* type) {
        t.HeaderHexList.push_back(sig);
        t.HeaderContentList.push_back(content);
        t.HeaderTypeList.push_back(type);
    };
    add("5B315D", "<|>", "MPL<|>MPlayer2 subtitles");          // 0: "[1]", printable only
    add("@json", "<|>\"nbformat\"<|>", "IPYNB<|>Jupyter notebook");  // 1
    add("@json", "<|>", "JSON<|>JSON data");                    // 2
    add("@text:utf-16le", "<|>", "TXT<|>Unicode text");         // 3: "16" must not read as a fixed byte
    add("FFFE", "<|>", "<|>UTF-16 byte-order mark");            // 4
    add("636C617373", "<|>", "MO<|>Modelica model");            // 5: "class"

    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> files = {
        {"[1]", {0, 2}},
        {"{\"nbformat\": 4, \"cells\": []}", {1, 2}},
        {Wide("x y", true), {3, 4}},
        {"class Foo:\n  pass\n", {5}},
        {std::string("[1]\0\0", 5), {0}},  // binary: no structure
    };
    for (const auto& [file, expected] : files) {
        const ByteView bytes(file);
        const TextStructure s = ReadTextStructure(bytes);
        const ContentStringIndex fresh(t), built(t);
        built.prepare();
        EXPECT_EQ(AnalyzeFileHeader(bytes, false, t, fresh), expected);
        EXPECT_EQ(AnalyzeFileHeader(bytes, false, t, built), expected);
        EXPECT_EQ(MatchHeaderSignaturesDirect(MakeHeaderHexText(bytes), MakeContentText(bytes), false, t, &s),
                  expected);
        // Callers that hand over no structure never see a structural entry.
        for (std::uint32_t k : MatchHeaderSignaturesDirect(MakeHeaderHexText(bytes), MakeContentText(bytes), false, t))
            EXPECT_FALSE(IsStructuralLine(t.HeaderHexList[k]));
    }
    const std::vector<std::uint32_t> json = {0, 2};
    const HeaderRanking r = RankHeaderMatches(json, "", t);
    EXPECT_EQ(r.Percentages, (std::vector<int>{9, 91}));  // 6 and 64 of 70
    EXPECT_EQ(r.Best, 1u);
    EXPECT_EQ(RankHeaderMatches(json, ".MPL", t).Best, 0u);  // the file's own extension still wins
}

}  // namespace
