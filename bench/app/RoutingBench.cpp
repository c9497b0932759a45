// Cost of routing one control notification through the main window's table:
// a row near the top, a numbered row near the end, a name no row takes, and
// the whole route of a page row (owner lookup, kind check, handler).
#include <benchmark/benchmark.h>

#include "app/ControlRoutes.h"
#include "app/IDevicePage.h"
#include "app/SyncLighting.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/UIEvents.h"

namespace {

using namespace routes;

void BM_FindExactNameNearTheTop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindRoute(DUI_MSGTYPE_CLICK, "closebtn"));
}
BENCHMARK(BM_FindExactNameNearTheTop);

void BM_FindNumberedNameNearTheEnd(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindRoute(DUI_MSGTYPE_KILLFOCUS, "morva_DPI_edit_3"));
}
BENCHMARK(BM_FindNumberedNameNearTheEnd);

void BM_FindNameNoRowTakes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindRoute(DUI_MSGTYPE_CLICK, "no_such_button_7"));
}
BENCHMARK(BM_FindNameNoRowTakes);

// Only what a page row asks of the window; the rest is never called here.
class Target : public IRouteTarget {
 public:
  explicit Target(IDevicePage* page) : page_(page) {}
  std::optional<IDevicePage*> PageOwning(const CControlUI*) override { return page_; }
  IDevicePage* SelectedPage() override { return page_; }
  bool Confirm(std::string_view) override { return true; }
  void NotYetBuilt(Panel, std::string_view, std::string_view) override {}
  void StartSequence() override {}
  void RescaleIfPending() override {}
  void HideToTray() override {}
  void ToggleLightingControl() override {}
  void JoinSynchronisedLighting(IDevicePage& page) override { benchmark::DoNotOptimize(&page); }
  void OpenSettings() override {}
  void CloseDataFolderWarning() override {}
  void TabSelected() override {}
  void SelectPreviousTab() override {}
  void SelectNextTab() override {}
  void CaptionButton(TNotifyUI&) override {}
  void SetKeyCapture(bool) override {}
  ScreenSize Screen() const override { return {1920, 1080}; }
  void ExitProgram() override {}
  void ShowAbout() override {}

 private:
  IDevicePage* page_;
};

// A keyboard page that answers its kind; nothing else is asked of it.
class KeyboardPage : public IDevicePage {
 public:
  int PageKind() const override { return 1; }
  bool IsChannelOpen() const override { return true; }
  bool IsSyncLighting() const override { return false; }
  void SetSyncLighting(bool) override {}
  void SetSyncColour(std::uint32_t) override {}
  void SetSyncLightingOffered(bool) override {}
  LightInfoData GetLightInfo() const override { return {}; }
  void SetLightInfo(const LightInfoData&) override {}
  void SaveProfile() override {}
  void LoadProfileToPage() override {}
  int WriteDeviceSettings(int, int, int, int, int) override { return 1; }
  bool AcceptsLightEffect(int) const override { return true; }
  void SelectLightEffect(int) override {}
  void ShowLightInfo(const LightInfoData&) override {}
  void SetLightingControl(bool) override {}
  void SetWindowActive(bool) override {}
  void SetPowerPolling(bool) override {}
  void OnAudioData(int, std::span<const std::uint8_t>) override {}
};

void BM_RoutePageRow(benchmark::State& state) {
  KeyboardPage page;
  Target target(&page);
  CControlUI sender;
  sender.SetName("deng_same_mode");
  TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_CLICK;
  msg.pSender = &sender;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RouteNotification(target, msg.sType, sender.GetName(), &sender, &msg));
  }
}
BENCHMARK(BM_RoutePageRow);

}  // namespace
