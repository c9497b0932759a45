/*
 * Stands in for a device page in the main window's tests. Setters and actions record their
 * arguments in public vectors and fields, and getters return whatever the test stored there, so a
 * test can both arrange answers and read back the calls in order. The calls vector keeps one
 * string per recorded action, with the arguments joined by spaces, so a whole flow can be compared
 * at once. Kind, channel and sync state are private and atomic, and are read through the
 * interface. SetChannelOpen lets a test close a page after it is built.
 */
#pragma once
// A device page that records what the main window asks of it.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/IDevicePage.h"

class StubDevicePage : public IDevicePage {
 public:
  // channelOpen defaults to true, so a page's channel is open unless a test says otherwise.
  explicit StubDevicePage(int kind, bool channelOpen = true) : kind_(kind), channelOpen_(channelOpen) {}

  int PageKind() const override { return kind_; }
  bool IsChannelOpen() const override { return channelOpen_; }
  bool IsSyncLighting() const override { return sync_; }
  void SetSyncLighting(bool on) override { sync_ = on; }
  void SetSyncColour(std::uint32_t packed) override {
    syncColour_ = packed;
    // Counts every call, so a test can tell repeated colours apart from a single one.
    syncColours_.fetch_add(1);
  }

  LightInfoData GetLightInfo() const override { return light; }
  void SetLightInfo(const LightInfoData& info) override {
    light = info;
    calls.push_back("SetLightInfo");
  }
  void SaveProfile() override { calls.push_back("SaveProfile"); }
  void LoadProfileToPage() override { calls.push_back("LoadProfileToPage"); }
  int WriteDeviceSettings(int bank, int activeProfile, int flag, int w, int h) override {
    calls.push_back("WriteDeviceSettings " + std::to_string(bank) + " " + std::to_string(activeProfile) + " " +
                    std::to_string(flag) + " " + std::to_string(w) + "x" + std::to_string(h));
    // Always reports 1, whatever the arguments.
    return 1;
  }
  // Both ends are accepted: with maxEffect at 40, effects 0 to 40 pass and 41 fails.
  bool AcceptsLightEffect(int effect) const override { return effect >= 0 && effect <= maxEffect; }
  void SelectLightEffect(int effect) override { panelEffect = effect; }
  void ShowLightInfo(const LightInfoData& info) override { shownOnPanel = info; }
  void SetLightingControl(bool on) override { lightingControl.push_back(on); }
  void SetWindowActive(bool active) override { windowActive = active; }
  void SetPowerPolling(bool on) override { powerPolling = on; }
  void SetSyncLightingOffered(bool offered) override { syncOffered = offered; }
  void OnAudioData(int kind, std::span<const std::uint8_t> data) override {
    audio.push_back({kind, std::vector<std::uint8_t>(data.begin(), data.end())});
  }

  std::optional<std::uint32_t> DpiStageColour(int stage) const override {
    // A stage outside the stored colours gives no value rather than reading past the vector.
    if (stage < 0 || stage >= static_cast<int>(stageColours.size())) return std::nullopt;
    return stageColours[static_cast<size_t>(stage)];
  }
  // The last two arguments are not recorded.
  void ApplyMouseSetting(koru::MouseSetting setting, int stage, int value, int, int) override {
    calls.push_back("ApplyMouseSetting " + std::to_string(static_cast<int>(setting)) + " " + std::to_string(stage) +
                    " " + std::to_string(value));
  }
  std::optional<MouseSystemStages> PointerValues() const override {
    // Only kind 2, the kind the tests use for a mouse, answers; any other kind gives no value.
    if (kind_ != 2) return std::nullopt;
    return pointer;
  }
  std::vector<std::string> LightNames() const override { return lightNames; }
  std::vector<std::string> LightEffectNames() const override { return effectNames; }
  void ShowHostFrame(std::span<const std::uint32_t> packed) override {
    hostFrames.emplace_back(packed.begin(), packed.end());
  }
  void ReleaseHostFrame() override { calls.push_back("ReleaseHostFrame"); }

  void SetChannelOpen(bool open) { channelOpen_ = open; }
  std::uint32_t SyncColour() const { return syncColour_; }
  int SyncColourCount() const { return syncColours_.load(); }

  struct AudioBlock {
    int kind;
    std::vector<std::uint8_t> bytes;
  };

  LightInfoData light;
  std::vector<std::uint32_t> stageColours;  // a mouse's DPI stages
  MouseSystemStages pointer;
  int maxEffect = 40;
  // Stays -1 until SelectLightEffect is first called.
  int panelEffect = -1;
  LightInfoData shownOnPanel;
  std::vector<std::string> calls;
  std::vector<bool> lightingControl;
  bool windowActive = false;
  // Starts true, so a call with false is visible.
  bool powerPolling = true;
  bool syncOffered = false;
  std::vector<AudioBlock> audio;
  std::vector<std::string> lightNames;
  std::vector<std::string> effectNames;
  std::vector<std::vector<std::uint32_t>> hostFrames;

 private:
  int kind_;
  std::atomic<bool> channelOpen_;
  std::atomic<bool> sync_{false};
  std::atomic<std::uint32_t> syncColour_{0};
  std::atomic<int> syncColours_{0};
};
