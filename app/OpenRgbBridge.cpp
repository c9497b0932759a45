/*
 * Presents each connected device page as an OpenRGB controller and turns the server's requests
 * back into page calls. DevicesChanged builds the controller list from the open pages, keyboards
 * first, so a controller index is a position in controllers_. Server events come from the server's
 * thread and are posted to the user-interface thread, where OnEvent applies them. driven_ holds
 * the indexes a client controls now, and takenBack_ holds those whose frames are refused until a
 * mode is chosen again. Release returns one device to its profile's effect, and every path that
 * ends driving goes through it.
 */
#include "app/OpenRgbBridge.h"

#include <algorithm>

#include "app/DevicePageLists.h"
#include "app/IDevicePage.h"
#include "catalogue/InterfaceSlot.h"

using namespace koru::openrgb;

namespace {

// The panel's speed and brightness steps.
constexpr std::uint32_t kLevelMax = 4;
// A keyboard frame is 3 bytes a light, sent in reports of 24 bytes through the
// receiver (56 by cable), each report about 2 ms there and back: clients get
// the slower route's rate, which either route carries.
constexpr std::uint32_t kReportBytes = 24;
constexpr std::uint32_t kMsPerReport = 2;

// Any kind other than mouse, pad or headset is reported as a keyboard.
std::int32_t TypeOfKind(int kind) {
  switch (kind) {
    case kKindMouse:
      return kTypeMouse;
    case kKindMousePad:
      return kTypeMousemat;
    case kKindHeadset:
      return kTypeHeadset;
    default:
      return kTypeKeyboard;
  }
}

// Same fallback as TypeOfKind: an unlisted kind is named "Keyboard".
const char* NameOfKind(int kind) {
  switch (kind) {
    case kKindMouse:
      return "Mouse";
    case kKindMousePad:
      return "Mouse pad";
    case kKindHeadset:
      return "Headset";
    default:
      return "Keyboard";
  }
}

// The keyboard takes host frames through its frame stream, the headset as its
// light output reports; the mouse and the pad show their own effects only.
bool TakesHostFrames(int kind) { return kind == kKindKeyboard || kind == kKindHeadset; }

}  // namespace

// self_ and post_ are declared before server_, so they are ready when the server's callback is
// built. The callback keeps only a weak pointer to self_ and its own copy of post_. Each event is
// moved into a posted task, and the task calls OnEvent only if self_ still exists when it runs on
// the user-interface thread.
COpenRgbBridge::COpenRgbBridge(const CDevicePageLists& pages, Post post, ShowDriven showDriven, ScreenSize screen)
    : pages_(pages),
      post_(std::move(post)),
      showDriven_(std::move(showDriven)),
      screen_(screen),
      self_(std::make_shared<COpenRgbBridge*>(this)),
      server_([weak = std::weak_ptr<COpenRgbBridge*>(self_), post = post_](ServerEvent event) {
        post([weak, event = std::move(event)] {
          if (auto self = weak.lock()) (*self)->OnEvent(event);
        });
      }) {}

// Stopping here releases any driven device before the pages' list and the server go away.
COpenRgbBridge::~COpenRgbBridge() { Stop(); }

// The list goes to the server before it starts, so the first client already sees the controllers.
// The result is the server's own.
bool COpenRgbBridge::Start(std::uint16_t port) {
  DevicesChanged();
  COpenRgbServer::Options options;
  options.port = port;
  return server_.Start(options);
}

void COpenRgbBridge::Stop() {
  server_.Stop();
  // Clients are gone: what they drove returns to its profile.
  for (std::size_t index : std::set<std::size_t>(driven_)) Release(index);
  // Cleared so a client after the next Start may send frames without first choosing a mode.
  takenBack_.clear();
}

// Builds one mode for each effect the page accepts, looking at no more than the first 256 names.
// Each mode carries the page's current speed and brightness capped at 4, its direction and its
// single colour. The mode's value keeps the effect number, which OnEvent reads back.
ControllerEntry COpenRgbBridge::ControllerOf(const IDevicePage& page) {
  ControllerEntry entry;
  Controller& c = entry.controller;
  const int kind = page.PageKind();
  c.type = TypeOfKind(kind);
  c.name = NameOfKind(kind);
  c.description = "koru7315";
  c.location = "koru7315";
  const LightInfoData info = page.GetLightInfo();
  const std::vector<std::string> names = page.LightEffectNames();
  for (int effect = 0; effect < int(names.size()) && effect < 256; ++effect) {
    if (!page.AcceptsLightEffect(effect)) continue;
    Mode m;
    m.name = names[std::size_t(effect)];
    m.value = effect;
    m.flags = kHasSpeed | kHasBrightness | kHasDirectionLR | kHasModeSpecificColour | kManualSave;
    m.speedMax = m.brightnessMax = kLevelMax;
    m.speed = std::min<std::uint32_t>(info.speed, kLevelMax);
    m.brightness = std::min<std::uint32_t>(info.light, kLevelMax);
    m.direction = info.fx != 0 ? 1 : 0;
    m.coloursMin = m.coloursMax = 1;
    m.colourMode = kColourModeSpecific;
    m.colours = {{info.red, info.green, info.blue}};
    // activeMode is a position among the listed modes, not the effect number. For example, with
    // effects 0 and 2 accepted and 1 refused, a selected effect 2 gives activeMode 1.
    if (effect == info.selectItem) c.activeMode = std::int32_t(c.modes.size());
    c.modes.push_back(std::move(m));
  }
  c.leds = page.LightNames();
  const auto ledCount = std::uint32_t(c.leds.size());
  if (TakesHostFrames(kind) && ledCount > 0) {
    Mode direct;
    direct.name = "Direct";
    // The value -1 marks Direct. OnEvent returns on its per-LED colour mode before the value is
    // used, and it also refuses negative values.
    direct.value = -1;
    direct.flags = kHasPerLedColour;
    direct.colourMode = kColourPerLed;
    entry.directMode = int(c.modes.size());
    c.modes.push_back(std::move(direct));
    // This rounds up to whole reports. For example, 104 lights make 312 bytes, (312 + 23) / 24 =
    // 13 reports, and 13 × 2 = 26 ms.
    entry.minFrameIntervalMs = (3 * ledCount + kReportBytes - 1) / kReportBytes * kMsPerReport;
  }
  // The keyboard shows all its keys as one linear zone; every other kind gets one single-light
  // zone per light name.
  if (kind == kKindKeyboard) {
    Zone keys;
    keys.name = "Keys";
    keys.type = kZoneLinear;
    keys.ledCount = ledCount;
    c.zones = {keys};
  } else {
    for (const std::string& name : c.leds) {
      Zone zone;
      zone.name = name;
      zone.type = kZoneSingle;
      zone.ledCount = 1;
      c.zones.push_back(zone);
    }
  }
  // Every light starts with the page's one effect colour.
  c.colours.assign(c.leds.size(), Colour{info.red, info.green, info.blue});
  return entry;
}

void COpenRgbBridge::DevicesChanged() {
  std::vector<IDevicePage*> connected = pages_.KeyboardsFirst();
  std::erase_if(connected, [](IDevicePage* page) { return !page->IsChannelOpen(); });
  // listed_ makes the first call always send a list, even when no page is open and both lists are
  // empty.
  if (connected == controllers_ && listed_) {
    RefreshShown();
    return;
  }
  // A device that went away is no longer driven; the others are released too,
  // since their indexes change.
  for (std::size_t index : std::set<std::size_t>(driven_)) Release(index);
  takenBack_.clear();
  controllers_ = std::move(connected);
  listed_ = true;
  std::vector<ControllerEntry> entries;
  for (IDevicePage* page : controllers_) entries.push_back(ControllerOf(*page));
  server_.SetControllers(std::move(entries));
}

// Driven devices are skipped, so a client's frame is not overwritten with the page's profile
// colours. Only the active mode and the colours are sent, not a new list.
void COpenRgbBridge::RefreshShown() {
  for (std::size_t index = 0; index < controllers_.size(); ++index) {
    if (driven_.count(index) > 0) continue;
    const ControllerEntry entry = ControllerOf(*controllers_[index]);
    server_.ShowActiveMode(std::uint32_t(index), entry.controller.activeMode);
    server_.ShowColours(std::uint32_t(index), entry.controller.colours);
  }
}

// showDriven_ is told only when "any device driven" flips. With devices 0 and 1 driven, releasing
// 0 says nothing, and releasing 1 then reports false.
void COpenRgbBridge::SetDriven(std::size_t index, bool driven) {
  const bool before = IsDriving();
  if (driven) driven_.insert(index);
  else driven_.erase(index);
  if (before != IsDriving() && showDriven_) showDriven_(IsDriving());
}

// Does nothing for an index that is not driven. The profile is reloaded and written to the device
// before RefreshShown, so clients read the profile's effect afterwards.
void COpenRgbBridge::Release(std::size_t index) {
  if (driven_.count(index) == 0) return;
  SetDriven(index, false);
  if (index >= controllers_.size()) return;
  IDevicePage& page = *controllers_[index];
  page.ReleaseHostFrame();
  // The profile's effect, as the file has it.
  page.LoadProfileToPage();
  page.ShowLightInfo(page.GetLightInfo());
  page.WriteDeviceSettings(0, 0, 1, screen_.width, screen_.height);
  RefreshShown();
}

// Iterates a copy because Release erases from driven_. Each released index stays refused for
// frames until a Mode or Released event about it.
void COpenRgbBridge::TakeBack() {
  for (std::size_t index : std::set<std::size_t>(driven_)) {
    Release(index);
    takenBack_.insert(index);
  }
}

// Indexes outside the current list are ignored, as are events for a controller that is not there.
void COpenRgbBridge::OnEvent(const ServerEvent& event) {
  const std::size_t index = event.controller;
  if (index >= controllers_.size()) return;
  IDevicePage& page = *controllers_[index];
  switch (event.kind) {
    // A client letting go also lifts the refusal that TakeBack set.
    case ServerEvent::Kind::Released:
      Release(index);
      takenBack_.erase(index);
      return;
    case ServerEvent::Kind::Frame: {
      // The colours are packed with level 0 for the page. They are also echoed to the server, so
      // clients reading the controller see the frame.
      if (takenBack_.count(index) > 0 || !page.IsChannelOpen()) return;
      std::vector<std::uint32_t> packed;
      packed.reserve(event.colours.size());
      for (const Colour& c : event.colours) packed.push_back(PackSyncColour(c.red, c.green, c.blue, 0));
      page.ShowHostFrame(packed);
      server_.ShowColours(std::uint32_t(index), event.colours);
      SetDriven(index, true);
      return;
    }
    case ServerEvent::Kind::Mode: {
      takenBack_.erase(index);
      // Choosing any mode, Direct included, counts as driving and lifts a refusal.
      SetDriven(index, true);
      if (event.mode.colourMode == kColourPerLed) return;  // "Direct": the frames follow
      page.ReleaseHostFrame();
      // The host frame is already released here, so even a refused effect stops the client's
      // frames from showing.
      if (event.mode.value < 0 || !page.AcceptsLightEffect(event.mode.value)) return;
      LightInfoData info = page.GetLightInfo();
      info.selectItem = std::uint8_t(event.mode.value);
      info.speed = std::uint8_t(std::min<std::uint32_t>(event.mode.speed, kLevelMax));
      info.light = std::uint8_t(std::min<std::uint32_t>(event.mode.brightness, kLevelMax));
      info.fx = event.mode.direction != 0 ? 1 : 0;
      if (!event.mode.colours.empty()) {
        info.red = event.mode.colours[0].red;
        info.green = event.mode.colours[0].green;
        info.blue = event.mode.colours[0].blue;
      }
      page.ShowLightInfo(info);
      // Without a save only the page changes, not the profile file, so a later Release brings back
      // the file's effect.
      page.SetLightInfo(info);
      // A client animating modes does not rewrite the profile file every time:
      // only a save goes through the lighting panel's whole path.
      if (event.save) {
        page.SaveProfile();
        page.LoadProfileToPage();
        SetDriven(index, false);  // saved: the profile's effect now
      }
      // The device is written whether or not the choice was saved.
      page.WriteDeviceSettings(0, 0, 1, screen_.width, screen_.height);
      return;
    }
  }
}
