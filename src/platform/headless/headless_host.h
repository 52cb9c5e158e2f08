// The headless front-end: keys from a script, a snapshot in the transcript at every wait.
#pragma once

#include <cstddef>

#include "console/host.h"
#include "platform/notation/key_script.h"
#include "platform/run/run_record.h"

namespace cw {

class HeadlessHost final : public Host {
 public:
  HeadlessHost(KeyScript keys, RunRecord& record) : keys_(std::move(keys)), record_(record) {}

  void show(const Frame&) override {}
  KeyEvent waitKey(const Frame& frame, WaitReason reason) override;
  KeyEvent pollKey(const Frame& frame) override;
  bool breakRequested() override { return false; }
  double steadySec() override;
  // On stderr, when it is a terminal; the transcript never holds it.
  void showProgress(std::string_view note) override;
  void finish(const Frame& frame, EndReason reason, std::string_view report) override;

 private:
  KeyEvent next();

  KeyScript keys_;
  std::size_t nextOffset_ = 0;
  RunRecord& record_;
  bool progressShown_ = false;
};

}  // namespace cw
