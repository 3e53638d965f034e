// Bounds-checked access to a run of bytes (a mapped file or a part of one).
// Every read checks offset and length in 64-bit arithmetic against the view
// before touching memory; a read that leaves the view yields "absent".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

class ByteView {
public:
    constexpr ByteView() = default;
    constexpr ByteView(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteView(std::string_view s)
        : data_(reinterpret_cast<const std::uint8_t*>(s.data())), size_(s.size()) {}

    const std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // True when [offset, offset + length) lies inside the view.
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    // The sub-view [offset, offset + length), or absent when it leaves the view.
    std::optional<ByteView> sub(std::uint64_t offset, std::uint64_t length) const {
        if (!contains(offset, length)) return std::nullopt;
        return ByteView(data_ + offset, length);
    }
    // The part from offset to the end (empty when offset is at or past the end).
    ByteView tail(std::uint64_t offset) const {
        if (offset >= size_) return ByteView();
        return ByteView(data_ + offset, size_ - offset);
    }
    // At most `length` bytes from offset: cut at the end of the view.
    ByteView clamp(std::uint64_t offset, std::uint64_t length) const {
        ByteView t = tail(offset);
        return ByteView(t.data_, t.size_ < length ? t.size_ : length);
    }

    std::optional<std::uint8_t> u8(std::uint64_t offset) const {
        if (!contains(offset, 1)) return std::nullopt;
        return data_[offset];
    }
    std::optional<std::uint16_t> u16le(std::uint64_t offset) const {
        if (!contains(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::optional<std::uint32_t> u32le(std::uint64_t offset) const {
        if (!contains(offset, 4)) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | data_[offset + i];
        return v;
    }
    std::optional<std::uint64_t> u64le(std::uint64_t offset) const {
        if (!contains(offset, 8)) return std::nullopt;
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | data_[offset + i];
        return v;
    }

    // Fixed-size header fields: bytes missing at the end of the view read as zero.
    std::uint8_t u8z(std::uint64_t offset) const { return u8(offset).value_or(0); }
    std::uint16_t u16z(std::uint64_t offset) const {
        return static_cast<std::uint16_t>(u8z(offset) | (u8z(offset + 1) << 8));
    }
    std::uint32_t u32z(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(u16z(offset)) | (static_cast<std::uint32_t>(u16z(offset + 2)) << 16);
    }
    std::uint64_t u64z(std::uint64_t offset) const {
        return static_cast<std::uint64_t>(u32z(offset)) | (static_cast<std::uint64_t>(u32z(offset + 4)) << 32);
    }

    // A zero-terminated byte string starting at offset, at most maxLength bytes.
    // A string that runs to the end of the view (or to maxLength) ends there;
    // `cut` tells whether no terminator was found. Absent when offset is outside.
    struct CString {
        std::string text;
        bool cut = false;
    };
    std::optional<CString> cstring(std::uint64_t offset, std::uint64_t maxLength) const {
        if (offset >= size_) return std::nullopt;
        CString r;
        const std::uint64_t run = size_ - offset < maxLength ? size_ - offset : maxLength;
        const void* nul = std::memchr(data_ + offset, 0, static_cast<std::size_t>(run));
        const std::uint64_t length =
            nul ? static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(nul) - (data_ + offset)) : run;
        r.text.assign(reinterpret_cast<const char*>(data_ + offset), static_cast<std::size_t>(length));
        r.cut = nul == nullptr;
        return r;
    }

    std::string_view chars() const {
        return std::string_view(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(size_));
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace kx
