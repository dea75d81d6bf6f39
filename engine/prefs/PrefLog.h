#pragma once
// The store's write log: records appended to a small file as each write is made, so
// that a kill of the process keeps every write that returned, while the database
// takes them in later, many in one transaction. A record is a group of changes
// that land together (one write, or a whole batch), numbered in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace eng::preflog {

enum class Op : std::uint8_t { Delete = 0, Int = 1, Float = 2, String = 3, Clear = 4 };

struct Change {
    Op op = Op::Delete;
    std::string key;  // empty for Clear
    PrefValue value;  // for Int, Float, String
};

struct Record {
    std::uint64_t seq = 0;
    std::vector<Change> changes;
};

// Appends records to a reused buffer: start one, add its changes, finish it.
class Writer {
  public:
    void Begin(std::uint64_t seq);
    void Add(Op op, std::string_view key, const PrefValue* value);
    void Finish();
    const std::string& bytes() const { return buf_; }
    void Clear() { buf_.clear(); }
    void Reserve(std::size_t n) { buf_.reserve(n); }

  private:
    std::string buf_;
    std::size_t start_ = 0;
    std::uint32_t count_ = 0;
};

struct ParseResult {
    std::vector<Record> records;
    std::size_t goodBytes = 0;  // length of the prefix that holds whole, checked records
    bool torn = false;          // the rest is one record cut short (a write the kill stopped)
};

// Reads as many whole records as the bytes hold; safe on any bytes.
ParseResult Parse(std::string_view bytes);

}  // namespace eng::preflog
