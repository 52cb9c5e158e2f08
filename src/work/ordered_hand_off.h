// Texts formed in chunks on several threads, handed on in the chunks' order: a chunk's text waits
// in a slot of a small ring until those before it are handed on, by whichever thread finishes the
// next one due; a thread that would run too far ahead of the handing waits for a slot.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw {

constexpr int kSlotsPerThread = 4;  // chunks done ahead of the one due, so that a slow thread stalls no other

class OrderedHandOff {
 public:
  // sink takes the texts in order, one call at a time, on whichever thread hands them on.
  OrderedHandOff(std::function<void(std::string_view)> sink, int threads)
      : sink_(std::move(sink)), slots_(static_cast<std::size_t>(threads * kSlotsPerThread)) {}

  // The text of chunk c, to be filled once its slot is free (the chunk of c - slots is handed on).
  std::string& slotFor(std::int64_t c) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return c < next_ + ringSize(); });
    std::string& text = slot(c).text;
    text.clear();
    return text;
  }

  // Chunk c's text is complete: hands on every text that is due, unless another thread is at it.
  void done(std::int64_t c) {
    std::unique_lock lock(mutex_);
    slot(c).ready = true;
    if (handing_) return;
    handing_ = true;
    while (slot(next_).ready) {
      Slot& due = slot(next_);
      lock.unlock();
      sink_(due.text);
      lock.lock();
      due.ready = false;
      ++next_;
      freed_.notify_all();
    }
    handing_ = false;
  }

 private:
  struct Slot {
    std::string text;
    bool ready = false;
  };
  std::int64_t ringSize() const { return static_cast<std::int64_t>(slots_.size()); }
  Slot& slot(std::int64_t c) { return slots_[static_cast<std::size_t>(c % ringSize())]; }

  std::function<void(std::string_view)> sink_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::int64_t next_ = 0;  // the chunk due
  bool handing_ = false;
};

}  // namespace cw
