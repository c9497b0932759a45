/*
 * Runs a background thread that looks for HID interfaces and hands them to free slots. Each pass
 * lists the paths only while a slot is free, opens a fitting candidate, reads its ids and usage,
 * closes it and claims a slot. It then releases slots whose path has gone. The sink hears about
 * each attach, detach, refusal and the first pass. One mutex guards the state flags, and one
 * condition variable both wakes the thread on a stop request and tells waiters it has ended; a
 * failed listing ends the thread.
 */
#include "catalogue/CDeviceScanner.h"

#include <string>

#include "catalogue/DeviceCatalogue.h"
#include "platform/DebugOutput.h"

CDeviceScanner::CDeviceScanner(CInterfaceSlotList& slots, IDeviceEventSink& sink, std::chrono::milliseconds period,
                               std::chrono::milliseconds listingSafetyInterval)
    : slots_(slots), sink_(sink), period_(period), lister_(listingSafetyInterval) {}

CDeviceScanner::~CDeviceScanner() { Stop(); }

bool CDeviceScanner::Start() {
  std::lock_guard lock(mutex_);
  // A stop request is never cleared, so a scanner that has been stopped cannot be started again.
  if (thread_.joinable() || stopRequested_) return false;
  running_ = true;
  thread_ = std::thread(&CDeviceScanner::Run, this);
  return true;
}

void CDeviceScanner::RequestStop() {
  std::lock_guard lock(mutex_);
  stopRequested_ = true;
  changed_.notify_all();
}

void CDeviceScanner::Stop() {
  RequestStop();
  // The destructor calls Stop, so destroying a running scanner blocks until its current pass has
  // finished.
  if (thread_.joinable()) thread_.join();
}

bool CDeviceScanner::IsStopRequested() const {
  std::lock_guard lock(mutex_);
  return stopRequested_;
}

bool CDeviceScanner::IsRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool CDeviceScanner::WaitUntilEnded(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !running_; });
}

bool CDeviceScanner::EndedOnFailure() const {
  std::lock_guard lock(mutex_);
  return endedOnFailure_;
}

void CDeviceScanner::Run() {
  bool firstPass = true;
  bool failed = false;
  std::unique_lock lock(mutex_);
  while (!stopRequested_) {
    // The lock is released during a pass, so the query methods and RequestStop do not wait for a
    // scan.
    lock.unlock();
    failed = !ScanOnce();
    if (firstPass) {
      // Also after a failed pass: the main window waits for this notice
      // before it shows itself.
      firstPass = false;
      sink_.OnFirstPassComplete();
    }
    lock.lock();
    if (failed) break;
    // The wait returns early when a stop is requested, without waiting out the rest of the period.
    changed_.wait_for(lock, period_, [this] { return stopRequested_; });
  }
  // `running_` is cleared and waiters are notified under the lock, so WaitUntilEnded sees the
  // thread's end.
  running_ = false;
  endedOnFailure_ = failed;
  changed_.notify_all();
  lock.unlock();
  if (failed) {
    koru::DebugOutput("device scanner: the HID interfaces could not be listed; discovery stops");
  } else {
    koru::DebugOutput("抓取设备线程设定退出");
  }
}

bool CDeviceScanner::ScanOnce() {
  if (!device_) device_ = std::make_unique<CHidDevice>();
  // With no free slot the listing is skipped, but connected slots are still checked.
  if (slots_.AnyFree() && !EnumerationPass()) return false;
  ProbeConnected();
  return true;
}

bool CDeviceScanner::EnumerationPass() {
  if (!lister_.List(paths_)) return false;
  for (const std::string& path : paths_) OfferPath(path);
  return true;
}

void CDeviceScanner::OfferPath(const std::string& path) {
  InterfaceSlot candidate;
  candidate.vendorId = ParseVendorId(path);
  candidate.productId = ParseProductId(path);
  candidate.interfaceNumber = ParseInterfaceNumber(path);
  candidate.collectionNumber = ParseCollectionNumber(path);
  // Only interfaces that a free slot could take are opened at all: the
  // system's keyboard and mouse collections refuse us, and opening costs.
  if (!slots_.HasFreeSlotFor(candidate.vendorId, candidate.productId, candidate.interfaceNumber,
                             candidate.collectionNumber))
    return;
  if (!device_->Open(path, true, false, true, false)) {
    // `refused_` makes the sink hear about each refused path only once, however many passes retry
    // it.
    if (device_->LastOpenError() == koru::hid::OpenError::AccessDenied && refused_.insert(path).second) {
      if (koru::DebugOutputEnabled()) koru::DebugOutput("device scanner: no permission to open " + path);
      sink_.OnInterfaceRefused(path);
    }
    return;
  }
  // The ids read from the opened device replace those parsed from the path.
  candidate.vendorId = device_->GetAttributes().vendorId;
  candidate.productId = device_->GetAttributes().productId;
  candidate.usagePage = device_->GetCaps().usagePage;
  candidate.usage = device_->GetCaps().usage;
  device_->Close();
  const int slot = slots_.Claim(candidate, path);
  if (slot < 0) return;
  if (koru::DebugOutputEnabled())
    koru::DebugOutput("device scanner: slot " + std::to_string(slot) + " attached: " + path);
  sink_.OnInterfaceAttached(slot);
}

void CDeviceScanner::ProbeConnected() {
  for (const auto& [slot, path] : slots_.Connected()) {
    if (koru::hid::PathExists(path)) continue;
    // When Release reports nothing to release, no detach notice is sent.
    if (!slots_.Release(slot)) continue;
    if (koru::DebugOutputEnabled())
      koru::DebugOutput("device scanner: slot " + std::to_string(slot) + " detached: " + path);
    sink_.OnInterfaceDetached(slot);
  }
}
