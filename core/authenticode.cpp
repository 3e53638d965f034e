#include "core/authenticode.h"

#include <cstdio>

#include "core/pe_limits.h"
#include "core/utf16.h"

namespace kx {

namespace {

// One DER element: tag, content and where the element ends.
struct Tlv {
    std::uint8_t Tag = 0;
    ByteView Content;
    ByteView Whole;       // tag, length and content
    std::uint64_t End = 0;  // offset after the element in the view it was read from
};

// Reads the element at `offset` of `v`: single-byte tags, definite lengths
// of at most four length bytes. Absent when it breaks DER or leaves `v`.
std::optional<Tlv> ReadTlv(ByteView v, std::uint64_t offset) {
    const auto tag = v.u8(offset);
    const auto first = v.u8(offset + 1);
    if (!tag || !first || (*tag & 0x1F) == 0x1F) return std::nullopt;
    std::uint64_t length = *first;
    std::uint64_t header = 2;
    if (*first & 0x80) {
        const unsigned n = *first & 0x7F;
        if (n == 0 || n > 4) return std::nullopt;
        length = 0;
        for (unsigned i = 0; i < n; ++i) {
            const auto b = v.u8(offset + 2 + i);
            if (!b) return std::nullopt;
            length = (length << 8) | *b;
        }
        header += n;
    }
    const auto content = v.sub(offset + header, length);
    if (!content) return std::nullopt;
    Tlv t;
    t.Tag = *tag;
    t.Content = *content;
    t.Whole = *v.sub(offset, header + length);
    t.End = offset + header + length;
    return t;
}

// The elements inside a constructed element, at most kMaxDerItems.
std::vector<Tlv> Children(ByteView content) {
    std::vector<Tlv> out;
    std::uint64_t at = 0;
    while (at < content.size() && out.size() < pe_limits::kMaxDerItems) {
        auto t = ReadTlv(content, at);
        if (!t) break;
        at = t->End;
        out.push_back(*t);
    }
    return out;
}

std::optional<Tlv> Child(const std::vector<Tlv>& c, std::size_t i, std::uint8_t tag) {
    if (i >= c.size() || c[i].Tag != tag) return std::nullopt;
    return c[i];
}

constexpr std::uint8_t kSequence = 0x30, kSet = 0x31, kOid = 0x06, kOctets = 0x04, kInteger = 0x02;
constexpr std::uint8_t kContext0 = 0xA0;

std::string OidText(ByteView v) {
    std::string out;
    std::uint64_t value = 0;
    bool firstDone = false;
    for (std::uint64_t i = 0; i < v.size(); ++i) {
        const std::uint8_t b = v.data()[i];
        if (value > (UINT64_MAX >> 8)) return "?";
        value = (value << 7) | (b & 0x7F);
        if (b & 0x80) continue;
        if (!firstDone) {
            const std::uint64_t x = value < 40 ? 0 : value < 80 ? 1 : 2;
            out = std::to_string(x) + "." + std::to_string(value - 40 * x);
            firstDone = true;
        } else {
            out += "." + std::to_string(value);
        }
        value = 0;
    }
    return out;
}

const char* AttributeName(const std::string& oid) {
    static const struct {
        const char* oid;
        const char* name;
    } names[] = {
        {"2.5.4.3", "CN"},        {"2.5.4.6", "C"},       {"2.5.4.7", "L"},
        {"2.5.4.8", "ST"},        {"2.5.4.9", "STREET"},  {"2.5.4.10", "O"},
        {"2.5.4.11", "OU"},       {"2.5.4.5", "serialNumber"}, {"2.5.4.15", "businessCategory"},
        {"2.5.4.17", "postalCode"}, {"1.2.840.113549.1.9.1", "emailAddress"},
        {"0.9.2342.19200300.100.1.25", "DC"}, {"1.3.6.1.4.1.311.60.2.1.3", "jurisdictionC"},
        {"1.3.6.1.4.1.311.60.2.1.2", "jurisdictionST"}, {"1.3.6.1.4.1.311.60.2.1.1", "jurisdictionL"},
    };
    for (const auto& n : names)
        if (oid == n.oid) return n.name;
    return nullptr;
}

std::string ValueText(const Tlv& t) {
    switch (t.Tag) {
        case 0x0C: case 0x13: case 0x16: case 0x1A:  // UTF8, Printable, IA5, Visible
            return std::string(t.Content.chars());
        case 0x14: {  // T61: read as Latin-1
            std::string out;
            for (std::uint64_t i = 0; i < t.Content.size(); ++i) AppendUtf8(out, t.Content.data()[i]);
            return out;
        }
        case 0x1E: return Utf16ToUtf8(t.Content, true, false);  // BMP
        case 0x1C: {  // Universal: UTF-32BE
            std::string out;
            for (std::uint64_t i = 0; i + 4 <= t.Content.size(); i += 4) {
                const std::uint8_t* p = t.Content.data() + i;
                AppendUtf8(out, (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
            }
            return out;
        }
        default: {
            std::string out = "#";
            char hex[3];
            for (std::uint64_t i = 0; i < t.Whole.size(); ++i) {
                std::snprintf(hex, sizeof hex, "%02x", t.Whole.data()[i]);
                out += hex;
            }
            return out;
        }
    }
}

// A Name (a sequence of relative names) as text, most specific first.
std::string NameText(const Tlv& name) {
    std::vector<std::string> parts;
    for (const Tlv& rdn : Children(name.Content)) {
        if (rdn.Tag != kSet) continue;
        std::string part;
        for (const Tlv& atv : Children(rdn.Content)) {
            const std::vector<Tlv> kv = Children(atv.Content);
            if (atv.Tag != kSequence || kv.size() < 2 || kv[0].Tag != kOid) continue;
            const std::string oid = OidText(kv[0].Content);
            const char* n = AttributeName(oid);
            if (!part.empty()) part += "+";
            part += (n ? std::string(n) : oid) + "=" + ValueText(kv[1]);
        }
        parts.push_back(part);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += ", ";
        out += *it;
    }
    return out;
}

bool SameBytes(ByteView a, ByteView b) { return a.chars() == b.chars(); }

}  // namespace

std::optional<HashAlgorithm> DigestAlgorithmOf(const std::string& oid) {
    if (oid == "1.2.840.113549.2.5") return HashAlgorithm::Md5;
    if (oid == "1.3.14.3.2.26") return HashAlgorithm::Sha1;
    if (oid == "2.16.840.1.101.3.4.2.1") return HashAlgorithm::Sha256;
    if (oid == "2.16.840.1.101.3.4.2.2") return HashAlgorithm::Sha384;
    if (oid == "2.16.840.1.101.3.4.2.3") return HashAlgorithm::Sha512;
    return std::nullopt;
}

std::optional<AuthenticodeFacts> ReadAuthenticode(ByteView der) {
    // ContentInfo { signedData, [0] SignedData }
    const auto outer = ReadTlv(der, 0);
    if (!outer || outer->Tag != kSequence) return std::nullopt;
    const auto ci = Children(outer->Content);
    const auto type = Child(ci, 0, kOid);
    const auto wrapped = Child(ci, 1, kContext0);
    if (!type || !wrapped || OidText(type->Content) != "1.2.840.113549.1.7.2") return std::nullopt;
    const auto sd = ReadTlv(wrapped->Content, 0);
    if (!sd || sd->Tag != kSequence) return std::nullopt;
    const auto s = Children(sd->Content);
    // version, digestAlgorithms, encapsulated content, [0] certificates, [1] crls, signerInfos
    const auto content = Child(s, 2, kSequence);
    if (!Child(s, 0, kInteger) || !Child(s, 1, kSet) || !content) return std::nullopt;
    const auto cc = Children(content->Content);
    const auto ctype = Child(cc, 0, kOid);
    const auto cvalue = Child(cc, 1, kContext0);
    if (!ctype || !cvalue || OidText(ctype->Content) != "1.3.6.1.4.1.311.2.1.4") return std::nullopt;
    // SpcIndirectDataContent { data, DigestInfo { AlgorithmIdentifier, digest } }
    const auto indirect = ReadTlv(cvalue->Content, 0);
    if (!indirect || indirect->Tag != kSequence) return std::nullopt;
    const auto ic = Children(indirect->Content);
    const auto digestInfo = Child(ic, 1, kSequence);
    if (!digestInfo) return std::nullopt;
    const auto di = Children(digestInfo->Content);
    const auto alg = Child(di, 0, kSequence);
    const auto digest = Child(di, 1, kOctets);
    if (!alg || !digest) return std::nullopt;
    const auto algOid = Child(Children(alg->Content), 0, kOid);
    if (!algOid) return std::nullopt;

    AuthenticodeFacts f;
    f.DigestOid = OidText(algOid->Content);
    f.Digest.assign(digest->Content.data(), digest->Content.data() + digest->Content.size());

    // The signer: the first SignerInfo's issuer and serial number name its
    // certificate among those carried.
    std::optional<Tlv> certificates, signerInfos;
    for (std::size_t i = 3; i < s.size(); ++i) {
        if (s[i].Tag == kContext0) certificates = s[i];
        if (s[i].Tag == kSet) signerInfos = s[i];
    }
    if (!signerInfos) return f;
    const auto signers = Children(signerInfos->Content);
    if (signers.empty() || signers[0].Tag != kSequence) return f;
    const auto si = Children(signers[0].Content);
    const auto ias = Child(si, 1, kSequence);
    if (!ias) return f;
    const auto is = Children(ias->Content);
    const auto issuer = Child(is, 0, kSequence);
    const auto serial = Child(is, 1, kInteger);
    if (!issuer || !serial) return f;
    f.SignerIssuer = NameText(*issuer);
    if (!certificates) return f;
    for (const Tlv& cert : Children(certificates->Content)) {
        if (cert.Tag != kSequence) continue;
        const auto cc2 = Children(cert.Content);
        const auto tbs = Child(cc2, 0, kSequence);
        if (!tbs) continue;
        const auto t = Children(tbs->Content);
        const std::size_t base = (!t.empty() && t[0].Tag == kContext0) ? 1 : 0;  // explicit version
        const auto certSerial = Child(t, base, kInteger);
        const auto certIssuer = Child(t, base + 2, kSequence);
        const auto certSubject = Child(t, base + 4, kSequence);
        if (!certSerial || !certIssuer || !certSubject) continue;
        if (SameBytes(certSerial->Content, serial->Content) && SameBytes(certIssuer->Content, issuer->Content)) {
            f.SignerSubject = NameText(*certSubject);
            break;
        }
    }
    return f;
}

}  // namespace kx
