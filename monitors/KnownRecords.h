#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

// A worker's memory of what it saw in earlier cycles: records in creation order (a new one
// goes to the end, any one can go), with a hash index beside them so that a lookup costs
// O(1) and a sweep O(known), while the lines and their order stay those of a walk over the
// list from first to last.
//
// Traits gives Key (cheap to copy, may view into a Record's strings), KeyOf(record) and
// Hash. Each index key views into its own record's node, which never moves while listed.
template <class Record, class Traits>
class KnownRecords {
 public:
  using Key = typename Traits::Key;

  KnownRecords() = default;
  KnownRecords(const KnownRecords&) = delete;
  KnownRecords& operator=(const KnownRecords&) = delete;
  KnownRecords(KnownRecords&&) noexcept = default;
  KnownRecords& operator=(KnownRecords&&) noexcept = default;

  // Marks the record with this key seen. With none, appends make() already marked and
  // returns true: the record is new in this cycle.
  template <class Make>
  bool See(const Key& key, Make&& make) {
    if (const auto found = index_.find(key); found != index_.end()) {
      found->second->seen = true;
      return false;
    }
    records_.push_back(std::forward<Make>(make)());
    records_.back().seen = true;
    index_.emplace(Traits::KeyOf(records_.back()), std::prev(records_.end()));
    return true;
  }

  // Clears the marks of the records seen in this cycle; removes the others and returns
  // them in creation order.
  std::vector<Record> Sweep() {
    std::vector<Record> gone;
    for (auto it = records_.begin(); it != records_.end();) {
      if (it->seen) {
        it->seen = false;
        ++it;
        continue;
      }
      index_.erase(Traits::KeyOf(*it));  // before the move: the key views into the record
      gone.push_back(std::move(*it));
      it = records_.erase(it);
    }
    return gone;
  }

  std::size_t Count() const { return records_.size(); }

 private:
  using List = std::list<Record>;
  List records_;
  std::unordered_map<Key, typename List::iterator, typename Traits::Hash> index_;
};
