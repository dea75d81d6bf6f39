/*
 * Turns groups of preference changes into hashed binary records and reads them back. Writer must
 * be called in the order Begin, Add for each change, Finish, because Begin leaves zeros for the
 * length, hash and count that Finish fills in. Parse walks the bytes record by record and stops at
 * the first one it cannot accept. Numbers are copied in the machine's own byte order, so both
 * sides must share it.
 */
#include "engine/prefs/PrefLog.h"

#include <cstring>

#include "engine/core/BitCast.h"

namespace eng::preflog {
namespace {

// Record: u32 payload length, u64 hash of the payload, payload.
// Payload: u64 seq, u32 change count, changes. Change: u8 op, u32 key length, key,
// then i32 (Int), u32 float bits (Float) or u32 length + bytes (String).
constexpr std::size_t kHeader = 4 + 8;
constexpr std::uint32_t kMaxPayload = 256u << 20;

std::uint64_t Hash(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

template <class T>
void Put(std::string& out, T v) {
    char raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    out.append(raw, sizeof v);
}

template <class T>
void PutAt(std::string& out, std::size_t at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v);
}

class Reader {
  public:
    explicit Reader(std::string_view b) : b_(b) {}
    template <class T>
    bool Get(T* v) {
        if (b_.size() - pos_ < sizeof *v) return false;
        std::memcpy(v, b_.data() + pos_, sizeof *v);
        pos_ += sizeof *v;
        return true;
    }
    bool Bytes(std::uint32_t n, std::string* out) {
        // Comparing with what is left avoids a sum that could overflow: pos_ never passes the
        // size, so the subtraction cannot wrap.
        if (b_.size() - pos_ < n) return false;
        out->assign(b_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool AtEnd() const { return pos_ == b_.size(); }

  private:
    std::string_view b_;
    std::size_t pos_ = 0;
};

bool ParsePayload(std::string_view payload, Record* r) {
    Reader in(payload);
    std::uint32_t count = 0;
    if (!in.Get(&r->seq) || !in.Get(&count)) return false;
    // Each change takes at least 5 bytes: no count can ask for more than the bytes hold.
    if (count > payload.size() / 5) return false;
    r->changes.resize(count);
    for (Change& c : r->changes) {
        std::uint8_t op = 0;
        std::uint32_t keyLen = 0;
        // The range check comes before the cast, so the switch below meets only named Op values.
        if (!in.Get(&op) || op > static_cast<std::uint8_t>(Op::Clear) || !in.Get(&keyLen) ||
            !in.Bytes(keyLen, &c.key))
            return false;
        c.op = static_cast<Op>(op);
        switch (c.op) {
            case Op::Int: {
                std::int32_t v = 0;
                if (!in.Get(&v)) return false;
                c.value = v;
                break;
            }
            case Op::Float: {
                std::uint32_t bits = 0;
                if (!in.Get(&bits)) return false;
                c.value = eng::bit_cast<float>(bits);
                break;
            }
            case Op::String: {
                std::uint32_t n = 0;
                std::string s;
                if (!in.Get(&n) || !in.Bytes(n, &s)) return false;
                c.value = std::move(s);
                break;
            }
            case Op::Delete:
            case Op::Clear:
                break;
        }
    }
    // Bytes left over mean the count and the contents disagree, so the record is refused even
    // though its hash matched.
    return in.AtEnd();
}

}  // namespace

void Writer::Begin(std::uint64_t seq) {
    // The buffer may already hold finished records; start_ marks this one so that Finish patches
    // the right header.
    start_ = buf_.size();
    buf_.append(kHeader, '\0');
    Put(buf_, seq);
    count_ = 0;
    Put(buf_, count_);
}

// The value must hold the alternative that op names, or std::get throws. Delete and Clear do not
// touch it, so null is fine there.
void Writer::Add(Op op, std::string_view key, const PrefValue* value) {
    Put(buf_, static_cast<std::uint8_t>(op));
    Put(buf_, static_cast<std::uint32_t>(key.size()));
    buf_.append(key.data() != nullptr ? key.data() : "", key.size());
    if (op == Op::Int) Put(buf_, static_cast<std::int32_t>(std::get<int>(*value)));
    if (op == Op::Float) Put(buf_, eng::bit_cast<std::uint32_t>(std::get<float>(*value)));
    if (op == Op::String) {
        const std::string& s = std::get<std::string>(*value);
        Put(buf_, static_cast<std::uint32_t>(s.size()));
        buf_.append(s);
    }
    ++count_;
}

// One Int change with the key "ab" in an empty buffer takes 12 header bytes, 8 of seq, 4 of count,
// then 1 + 4 + 2 + 4 for the change. The count goes to offset 20, the length 23 to offset 0 and
// the hash to offset 4.
void Writer::Finish() {
    const std::size_t payloadAt = start_ + kHeader;
    // The hash covers the count, so the count is patched first.
    PutAt(buf_, payloadAt + 8, count_);
    const std::string_view payload(buf_.data() + payloadAt, buf_.size() - payloadAt);
    PutAt(buf_, start_, static_cast<std::uint32_t>(payload.size()));
    PutAt(buf_, start_ + 4, Hash(payload));
}

ParseResult Parse(std::string_view bytes) {
    ParseResult out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::string_view rest = bytes.substr(pos);
        std::uint32_t len = 0;
        std::uint64_t hash = 0;
        if (rest.size() < kHeader) {
            out.torn = true;
            break;
        }
        std::memcpy(&len, rest.data(), sizeof len);
        std::memcpy(&hash, rest.data() + 4, sizeof hash);
        // torn stays false here and on a hash mismatch, which lets a caller tell damage from an
        // interrupted append.
        if (len > kMaxPayload) break;
        if (rest.size() - kHeader < len) {
            out.torn = true;
            break;
        }
        const std::string_view payload = rest.substr(kHeader, len);
        Record r;
        if (Hash(payload) != hash || !ParsePayload(payload, &r)) break;
        out.records.push_back(std::move(r));
        pos += kHeader + len;
        out.goodBytes = pos;
    }
    return out;
}

}  // namespace eng::preflog
