#include "host/core/pixels/row_sharing.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "host/core/pixels/row_blocks.h"

namespace host {
namespace {

// Bands per thread of the wrapped runner, counting one helper more: the
// iteration hands over a few dozen rows at a time, so a 1080p pass on one
// thread is cut in bands of four rows. Consecutive rows sample overlapping
// table lines, which a band keeps in one core's cache: measured against
// one-row bands (30 frames of 1080p on 15 jobs, in turns), 0.94-0.97 of
// their wall time, while the last rows of a pass still end close together.
constexpr std::int64_t kBandsPerThread = 4;

std::int64_t BandRows(std::int64_t rows, int threads) {
  return std::max<std::int64_t>(1, rows / (kBandsPerThread * (std::int64_t{threads} + 1)));
}

struct Pass {
  Pass(const RowBody& body, A_long begin, A_long end, int threads)
      : bands(body, begin, end, BandRows(std::int64_t{end} - begin, threads)) {}
  RowBlocks bands;
  int helpers = 0;  // helpers inside bands.Run(); guarded by the exchange's mutex
};

}  // namespace

class RowSharing::Exchange {
 public:
  // Runs [begin, end) on `rows` and the helpers; returns when every band
  // has ended, rethrowing the first failure. Until a worker helps, a pass
  // goes straight to `rows` and takes no lock: while every worker has
  // frames of its own, a lock per pass is only a place where a thread the
  // system stops holds up the others. A helper that comes meanwhile helps
  // from the next pass on.
  void Run(const ParallelFor& rows, A_long begin, A_long end, const RowBody& body) {
    if (helping_.load() == 0) {
      rows.ForRows(begin, end, body);
      return;
    }
    Pass pass(body, begin, end, rows.Threads());
    Offer(&pass);
    {
      struct Close {
        Exchange& exchange;
        Pass* pass;
        ~Close() { exchange.Close(pass); }
      } close{*this, &pass};
      if (rows.Threads() > 1) {
        rows.ForRows(0, rows.Threads(), [&pass](A_long, A_long) { pass.bands.Run(); });
      } else {
        pass.bands.Run();
      }
    }
    pass.bands.RethrowFailure();
  }

  int Helping() const { return helping_.load(); }

  void Enlist() {
    std::lock_guard lock(mutex_);
    ++working_;
  }

  void Withdraw() {
    std::lock_guard lock(mutex_);
    LeaveWork();
  }

  void Help() {
    std::unique_lock lock(mutex_);
    LeaveWork();
    ++helping_;
    struct Leave {
      std::atomic<int>& helping;
      ~Leave() { --helping; }
    } leave{helping_};
    for (;;) {
      ++waiting_;
      changed_.wait(lock, [this] { return working_ == 0 || MostLeft() != nullptr; });
      --waiting_;
      Pass* pass = MostLeft();
      if (pass == nullptr) return;  // and nobody works on passes of their own
      RunBands(*pass, lock);
    }
  }

 private:
  void Offer(Pass* pass) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      open_.push_back(pass);
      wake = waiting_ > 0;
    }
    if (wake) changed_.notify_all();
  }

  // Once off the list no helper can join the pass; those inside finish
  // their bands before it leaves its caller's frame. Meanwhile the caller
  // takes bands of the other passes rather than wait: a helper that the
  // system has stopped in the middle of a band (a loaded machine) then holds
  // up this frame, not the cores.
  void Close(Pass* pass) {
    std::unique_lock lock(mutex_);
    std::erase(open_, pass);
    while (pass->helpers > 0) {
      Pass* other = MostLeft();
      if (other != nullptr) {
        RunBands(*other, lock);
      } else {
        ++waiting_;
        changed_.wait(lock);
        --waiting_;
      }
    }
  }

  // Requires `lock` on mutex_; released while the bands run.
  void RunBands(Pass& pass, std::unique_lock<std::mutex>& lock) {
    ++pass.helpers;
    lock.unlock();
    pass.bands.Run();
    lock.lock();
    if (--pass.helpers == 0) changed_.notify_all();
  }

  // Requires mutex_.
  void LeaveWork() {
    if (--working_ == 0) changed_.notify_all();
  }

  // The open pass with the most rows not yet taken, the one furthest from
  // its end; null when every pass is taken. Requires mutex_.
  Pass* MostLeft() const {
    Pass* most = nullptr;
    for (Pass* pass : open_) {
      if (!pass->bands.Exhausted() &&
          (most == nullptr || pass->bands.Left() > most->bands.Left())) {
        most = pass;
      }
    }
    return most;
  }

  std::mutex mutex_;
  // A pass was offered, a helper left a pass, or the last worker came to help.
  std::condition_variable changed_;
  std::vector<Pass*> open_;
  int working_ = 0;  // enlisted workers not yet helping
  int waiting_ = 0;  // threads waiting on changed_ for a pass or for helpers to leave
  std::atomic<int> helping_{0};  // workers in Help
};

namespace {

class SharedRows final : public ParallelFor {
 public:
  SharedRows(std::shared_ptr<RowSharing::Exchange> exchange,
             std::shared_ptr<const ParallelFor> rows)
      : exchange_(std::move(exchange)), rows_(std::move(rows)) {}

  void ForRows(A_long begin, A_long end, const RowBody& body) const override {
    if (begin < end) exchange_->Run(*rows_, begin, end, body);
  }
  int Threads() const override { return rows_->Threads(); }

 private:
  std::shared_ptr<RowSharing::Exchange> exchange_;
  std::shared_ptr<const ParallelFor> rows_;
};

}  // namespace

RowSharing::RowSharing(std::shared_ptr<const ParallelFor> rows)
    : exchange_(std::make_shared<Exchange>()),
      runner_(std::make_shared<SharedRows>(exchange_, std::move(rows))) {}

RowSharing::~RowSharing() = default;

void RowSharing::Enlist() { exchange_->Enlist(); }
void RowSharing::Withdraw() { exchange_->Withdraw(); }
void RowSharing::Help() { exchange_->Help(); }
int RowSharing::Helping() const { return exchange_->Helping(); }

}  // namespace host
