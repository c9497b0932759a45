#pragma once
// The device pages as OpenRGB controllers: one per connected device, its
// lights named as the key tables and pictures name them, its effects as
// modes (plus "Direct" on the keyboard, which takes host frames). The server
// runs on its own thread; its events reach the pages on the user-interface
// thread through `Post`.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/SyncLighting.h"
#include "openrgb/OpenRgbServer.h"

// The setting (a dword in the program's section, 1 on) that serves OpenRGB clients.
inline constexpr const char* kOpenRgbServerValue = "OpenRgbServer";

class CDevicePageLists;
class IDevicePage;

class COpenRgbBridge {
 public:
  // Runs the task on the user-interface thread, later.
  using Post = std::function<void(std::function<void()>)>;
  // Whether some client drives a device now (the lighting-control switch shows it).
  using ShowDriven = std::function<void(bool driven)>;

  COpenRgbBridge(const CDevicePageLists& pages, Post post, ShowDriven showDriven, ScreenSize screen);
  ~COpenRgbBridge();
  COpenRgbBridge(const COpenRgbBridge&) = delete;
  COpenRgbBridge& operator=(const COpenRgbBridge&) = delete;

  // False (see Error()) when the port is taken.
  bool Start(std::uint16_t port);
  void Stop();
  bool IsRunning() const { return server_.IsRunning(); }
  std::uint16_t Port() const { return server_.Port(); }
  std::string Error() const { return server_.Error(); }

  // User-interface thread. Devices came or went: the controllers are made
  // again and clients hear of it.
  void DevicesChanged();
  // User-interface thread. A page's effect changed (its profile loaded, the
  // user picked one): clients read what the devices they do not drive show.
  void RefreshShown();
  // User-interface thread. The user takes the lighting back: every driven
  // device returns to its profile's effect; clients' frames are refused until
  // they choose a mode again.
  void TakeBack();
  bool IsDriving() const { return !driven_.empty(); }

  // User-interface thread: one event of the server.
  void OnEvent(const koru::openrgb::ServerEvent& event);

  // The controller of a page as clients see it (public for tests).
  static koru::openrgb::ControllerEntry ControllerOf(const IDevicePage& page);

 private:
  void Release(std::size_t index);
  void SetDriven(std::size_t index, bool driven);

  const CDevicePageLists& pages_;
  Post post_;
  ShowDriven showDriven_;
  ScreenSize screen_;
  std::vector<IDevicePage*> controllers_;  // by controller index
  bool listed_ = false;                    // the server has had the list once
  std::set<std::size_t> driven_;
  std::set<std::size_t> takenBack_;
  // Posted tasks hold it weakly: a task that runs after the bridge is gone does nothing.
  std::shared_ptr<COpenRgbBridge*> self_;
  koru::openrgb::COpenRgbServer server_;
};
