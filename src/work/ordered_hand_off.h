// Texts formed in chunks on several threads, handed on in the chunks' order: each thread forms a
// chunk's text in a text of its own, which stays in memory near it, and copies it whole into a slot
// of a ring, where it waits until those before it are handed on, by whichever thread finishes the
// next one due; a thread that would run too far ahead of the handing waits for its slot, and only
// the thread waiting for a slot is woken when it frees. A chunk that cannot finish (its thread
// threw) abandons the hand-off: nothing more is handed on, and no thread waits for it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace cw {

// Chunks formed ahead of the one due, per thread: while the thread forming the one due is kept
// from a processor (a loaded machine), the others go on for this many chunks each before they wait;
// fewer where a chunk's text is large, so that they hold about kAheadBytesPerThread at most.
constexpr int kSlotsPerThread = 8;
constexpr std::size_t kAheadBytesPerThread = std::size_t{4} << 20;
constexpr int kLeastSlotsPerThread = 2;

class OrderedHandOff {
 public:
  // sink takes the texts in order, one call at a time, on whichever thread hands them on. A slot's
  // text keeps its room from one chunk to the next; textBytes, if given, is the room each text is
  // given here, before any work (the most a chunk's text takes), so that no text grows by copying
  // and the work allocates none (std::bad_alloc is thrown here, if anywhere).
  OrderedHandOff(std::function<void(std::string_view)> sink, int threads, std::size_t textBytes = 0)
      : sink_(std::move(sink)),
        ringSize_(static_cast<std::int64_t>(threads) * slotsPerThread(textBytes)),
        slots_(std::make_unique<Slot[]>(static_cast<std::size_t>(ringSize_))),
        own_(std::make_unique<OwnText[]>(static_cast<std::size_t>(threads))),
        wakeBatch_(std::max<std::int64_t>(1, ringSize_ / 4)) {
    for (std::int64_t k = 0; k < ringSize_; ++k) slots_[static_cast<std::size_t>(k)].text.reserve(textBytes);
    for (int w = 0; w < threads; ++w) own_[static_cast<std::size_t>(w)].text.reserve(textBytes);
  }

  // The worker's own text (worker 0 .. threads - 1), empty, for the chunk it forms.
  std::string& ownText(int worker) {
    std::string& text = own_[static_cast<std::size_t>(worker)].text;
    text.clear();
    return text;
  }

  // Chunk c's text is the worker's own, complete: copied into the chunk's slot once that is free
  // (the text of chunk c - ring is handed on), then handed on with every text due. Nothing, once
  // the hand-off is abandoned.
  void handOn(std::int64_t c, int worker) {
    std::string* text = slotFor(c);
    if (text == nullptr) return;
    text->append(own_[static_cast<std::size_t>(worker)].text);
    done(c);
  }

  // A chunk's work threw (on any thread), so that the chunks after it are never handed on: the
  // threads waiting for a slot are let go, and no text is handed on from now.
  void abandon() {
    abandoned_.store(true, std::memory_order_seq_cst);
    for (std::int64_t k = 0; k < ringSize_; ++k) {
      Slot& s = slots_[static_cast<std::size_t>(k)];
      s.freeLap.store(kAbandonedLap, std::memory_order_seq_cst);
      s.freeLap.notify_all();
    }
  }

  // Runs form(text) on the worker's own text for chunk c, then hands it on; where form (or the
  // handing on) throws, abandons the hand-off and throws on.
  template <class Form>
  void formAndHandOn(std::int64_t c, int worker, Form&& form) {
    try {
      form(ownText(worker));
      handOn(c, worker);
    } catch (...) {
      abandon();
      throw;
    }
  }

 private:
  static constexpr int kAbandonedLap = -1;

  // The text of chunk c, empty, once its slot is free; null once the hand-off is abandoned.
  std::string* slotFor(std::int64_t c) {
    Slot& s = slot(c);
    const int lap = lapOf(c);
    for (int free = s.freeLap.load(std::memory_order_acquire); free != lap;) {
      // Said before the look that decides to sleep; the thread that frees the slot takes it back.
      s.waiting.store(true, std::memory_order_seq_cst);
      free = s.freeLap.load(std::memory_order_seq_cst);
      // A lap read as abandoned was written after abandoned_: it is seen here.
      if (abandoned_.load(std::memory_order_seq_cst)) return nullptr;
      if (free != lap) s.freeLap.wait(free, std::memory_order_seq_cst);
      free = s.freeLap.load(std::memory_order_acquire);
    }
    if (abandoned_.load(std::memory_order_seq_cst)) return nullptr;
    s.text.clear();
    return &s.text;
  }

  // Chunk c's slot is filled: hands on every text that is due, unless another thread is at it.
  // The thread that hands on looks again once it has given the role up, so that a text made ready
  // just then is not left waiting.
  void done(std::int64_t c) {
    slot(c).readyChunk.store(c, std::memory_order_seq_cst);
    while (!abandoned_.load(std::memory_order_relaxed) && !handing_.exchange(true, std::memory_order_seq_cst)) {
      std::int64_t due = next_.load(std::memory_order_relaxed);
      std::int64_t unwoken = due;  // the first slot freed whose waiting thread is not woken yet
      for (Slot* s = &slot(due); s->readyChunk.load(std::memory_order_acquire) == due; s = &slot(due)) {
        sink_(s->text);
        s->freeLap.store(lapOf(due) + 1, std::memory_order_seq_cst);
        ++due;
        if (due - unwoken >= wakeBatch_) wake(unwoken, due);
      }
      wake(unwoken, due);
      next_.store(due, std::memory_order_relaxed);
      handing_.store(false, std::memory_order_seq_cst);
      if (slot(due).readyChunk.load(std::memory_order_seq_cst) != due) return;
    }
  }

  // Each on cache lines of its own: a text's length changes with every row appended to it, by the
  // thread forming it alone.
  struct alignas(64) Slot {
    std::string text;
    std::atomic<std::int64_t> readyChunk{-1};  // the chunk whose text it holds complete
    std::atomic<int> freeLap{0};               // the turn of the ring whose chunk may fill it next
    std::atomic<bool> waiting{false};          // a thread waits for it to be free
  };
  struct alignas(64) OwnText {
    std::string text;
  };
  Slot& slot(std::int64_t c) { return slots_[static_cast<std::size_t>(c % ringSize_)]; }
  static int slotsPerThread(std::size_t textBytes) {
    if (textBytes == 0) return kSlotsPerThread;
    return static_cast<int>(
        std::clamp<std::size_t>(kAheadBytesPerThread / textBytes, kLeastSlotsPerThread, kSlotsPerThread));
  }
  // Wakes the threads waiting for the slots of chunks [first, end), freed, if any waits, and moves
  // first on. They are woken a batch at a time: a thread woken then finds more slots free, so that
  // while the handing is the slower (a file's writes), the threads sleep a batch, not a chunk, at a
  // time, and the thread handing on spends less of its time waking them.
  void wake(std::int64_t& first, std::int64_t end) {
    for (; first < end; ++first) {
      Slot& s = slot(first);
      // Rarely two wait: the one of the chunk a ring later has come before the one whose turn this
      // is has seen it; both look again.
      if (s.waiting.exchange(false, std::memory_order_seq_cst)) s.freeLap.notify_all();
    }
  }
  // Which turn of the ring chunk c falls in (an int: what a thread waits on for its slot).
  int lapOf(std::int64_t c) const { return static_cast<int>(c / ringSize_); }

  std::function<void(std::string_view)> sink_;
  const std::int64_t ringSize_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<OwnText[]> own_;
  const std::int64_t wakeBatch_;  // slots freed before their threads are woken
  alignas(64) std::atomic<bool> handing_{false};
  std::atomic<bool> abandoned_{false};
  std::atomic<std::int64_t> next_{0};  // the chunk due; changed by the thread handing on alone
};

}  // namespace cw
