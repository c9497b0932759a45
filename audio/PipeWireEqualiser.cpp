/*
 * Runs the equaliser as a filter-chain module loaded into this program's own PipeWire context,
 * driven from a PipeWire thread loop. Connect starts the loop, connects, and fills State from the
 * registry and metadata callbacks: nodes by id, the default metadata and its configured output.
 * Every public call then takes the loop's lock and works through State. Enable saves the
 * configured output to the state file, loads the module, waits for its sink to appear, binds it
 * and makes it the configured output. SetBands sends new gains to that node, and Disable and the
 * destructor restore the saved output and unload the module.
 */
#include "audio/PipeWireEqualiser.h"

#include <json/json.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/impl.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "audio/EqualiserCurve.h"
#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace koru::audio {

namespace {

constexpr const char* kFilterChainModule = "libpipewire-module-filter-chain";
// The metadata key holding the chosen default sink; its value is a JSON {"name": …} object, hence
// the JSON type below.
constexpr const char* kConfiguredSink = "default.configured.audio.sink";
constexpr const char* kJsonType = "Spa:String:JSON";
// How long the sound server may take to answer before a call counts as failed.
constexpr int64_t kAnswerNs = 3'000'000'000;
// How long the session manager may take to tell the default outputs.
constexpr int64_t kMetadataNs = 1'000'000'000;

// What the registry reported about a node; alsaCard is empty when neither card property holds a
// number in 0..63.
struct NodeInfo {
  std::string name;
  std::string mediaClass;
  std::optional<int> alsaCard;
};

// Reads the card from the first of the two keys that holds a whole base-10 number in 0..63. A key
// that is absent or empty, has trailing text or is out of range falls through to the next key.
// Example: api.alsa.card "3" gives 3, while "3x" is skipped and alsa.card is tried.
std::optional<int> CardOf(const spa_dict* props) {
  for (const char* key : {"api.alsa.card", "alsa.card"}) {
    const char* value = spa_dict_lookup(props, key);
    if (value == nullptr || *value == '\0') continue;
    char* end = nullptr;
    const long card = std::strtol(value, &end, 10);
    if (*end == '\0' && card >= 0 && card < 64) return static_cast<int>(card);
  }
  return std::nullopt;
}

// The node name in a default-output metadata value ({"name": "…"}).
std::optional<std::string> NameInValue(const std::string& value) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(value);
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject() || !root["name"].isString())
    return std::nullopt;
  return root["name"].asString();
}

// Builds the single-line {"name": …} value that SetConfigured writes, the inverse of NameInValue.
std::string NameValue(const std::string& name) {
  Json::Value root;
  root["name"] = name;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, root);
}

}  // namespace

// Shared by the loop's callbacks and the public calls; touched only with the loop's lock held,
// apart from the fields Connect sets before taking it.
struct PipeWireEqualiser::State {
  EqualiserTarget target;
  std::string sinkName;
  std::string stateFile;

  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  pw_metadata* metadata = nullptr;
  pw_node* node = nullptr;  // the equaliser's sink while on
  // Non-null exactly while the equaliser is on; Enable, Disable and SetBands branch on it.
  pw_impl_module* module = nullptr;
  spa_hook coreListener{};
  spa_hook registryListener{};
  spa_hook metadataListener{};

  // Filled by the loop's callbacks, read under its lock.
  std::map<uint32_t, NodeInfo> nodes;
  // Registry id of the bound default metadata, so OnGlobalRemove can tell when it goes away.
  uint32_t metadataId = SPA_ID_INVALID;
  std::optional<std::string> configured;  // the configured default output's value
  // pendingSync is the sequence of the last sync sent and doneSync the last one the server
  // answered; Sync waits until they match.
  int pendingSync = 0;
  int doneSync = -1;
  // Set on a broken pipe on the core; once set, Sync fails at once and all waits end.
  bool broken = false;
  bool metadataHeard = false;
  // The last curve given to Enable or SetBands; SendBands reads it.
  Bands bands{};

  // Tears down in reverse order of Connect. The module and proxies go under the lock, each
  // listener removed before its proxy is destroyed so no callback reaches a half-destroyed State.
  // The loop is unlocked before it is stopped, because stopping waits for its thread; the context
  // and loop are freed last.
  ~State() {
    if (loop == nullptr) return;
    pw_thread_loop_lock(loop);
    if (module != nullptr) pw_impl_module_destroy(module);
    if (node != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(node));
    if (metadata != nullptr) {
      spa_hook_remove(&metadataListener);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(metadata));
    }
    if (registry != nullptr) {
      spa_hook_remove(&registryListener);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    }
    if (core != nullptr) {
      spa_hook_remove(&coreListener);
      pw_core_disconnect(core);
    }
    pw_thread_loop_unlock(loop);
    // The loop's thread ends after its current iteration; nothing runs afterwards.
    pw_thread_loop_stop(loop);
    if (context != nullptr) pw_context_destroy(context);
    pw_thread_loop_destroy(loop);
  }

  // Waits (lock held) until the server has handled everything sent so far.
  bool Sync() {
    if (broken) return false;
    // Asks the server for a done event with a new sequence; OnDone stores it, so a match means
    // every earlier request was handled.
    pendingSync = pw_core_sync(core, PW_ID_CORE, pendingSync);
    timespec deadline{};
    pw_thread_loop_get_time(loop, &deadline, kAnswerNs);
    while (doneSync != pendingSync && !broken) {
      // Waiting releases the lock so the loop's callbacks can run; a nonzero result means the
      // deadline passed.
      if (pw_thread_loop_timed_wait_full(loop, &deadline) != 0) return false;
    }
    return !broken;
  }

  std::optional<uint32_t> FindNode(const std::function<bool(const NodeInfo&)>& match) const {
    for (const auto& [id, info] : nodes)
      if (match(info)) return id;
    return std::nullopt;
  }

  // Our own equaliser sink never counts, so it cannot play into itself. With a card in the target,
  // only sinks of that card match, and a sink without a card never does. Otherwise the exact node
  // name must match, and an empty target name matches nothing.
  bool IsTarget(const NodeInfo& info) const {
    if (info.mediaClass != "Audio/Sink" || info.name == sinkName) return false;
    if (target.alsaCard) return info.alsaCard == target.alsaCard;
    return !target.nodeName.empty() && info.name == target.nodeName;
  }

  void SetConfigured(const std::optional<std::string>& value) {
    if (metadata == nullptr) return;
    // A null type and value remove the key, leaving no configured output.
    pw_metadata_set_property(metadata, 0, kConfiguredSink, value ? kJsonType : nullptr,
                             value ? value->c_str() : nullptr);
    // The session manager keeps the metadata; its echo may come late.
    configured = value;
  }

  // The metadata lives in the session manager's process, so a sync with the
  // server does not wait for its properties: wait (bounded) for the first.
  void AwaitMetadata() {
    timespec deadline{};
    pw_thread_loop_get_time(loop, &deadline, kMetadataNs);
    // Gives up quietly without metadata, after a broken pipe or at the deadline; Connect carries
    // on either way.
    while (metadata != nullptr && !metadataHeard && !broken)
      if (pw_thread_loop_timed_wait_full(loop, &deadline) != 0) break;
  }

  bool ConfiguredIsOurs() const { return configured && NameInValue(*configured) == sinkName; }

  // Puts back the default output a previous run (or this one) remembered.
  void RestoreFromFile() {
    // No file means nothing to restore. Once the file opens it is removed in every case, even when
    // it does not parse or nothing is restored.
    std::ifstream in(stateFile);
    if (!in) return;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const bool parsed = Json::parseFromStream(builder, in, &root, &errors) && root.isObject();
    in.close();
    // The sink the file names: the headset's card may have another number now.
    const std::string remembered =
        parsed && root["equaliser"].isString() ? root["equaliser"].asString() : std::string(sinkName);
    // The configured output changes only while it still names the remembered sink, so a choice the
    // user made since stands. Example: "previous" holding the string {"name":"a"} puts that value
    // back; a null "previous" clears the setting.
    if (parsed && configured && NameInValue(*configured) == remembered) {
      const Json::Value& previous = root["previous"];
      // Only a {"name": …} value goes back; anything else clears the setting.
      if (previous.isString() && NameInValue(previous.asString())) SetConfigured(previous.asString());
      else SetConfigured(std::nullopt);
      Sync();
    }
    std::error_code ignored;
    std::filesystem::remove(stateFile, ignored);
  }

  // Stores the configured value as previous unless it already names our sink, in which case null
  // is stored, so our own sink is never restored as the previous output. False when the file
  // cannot be written; Enable then refuses to switch on.
  bool RememberPrevious() {
    Json::Value root;
    root["equaliser"] = sinkName;
    root["previous"] = configured && !ConfiguredIsOurs() ? Json::Value(*configured) : Json::Value();
    Json::StreamWriterBuilder writer;
    return WriteFileAtomically(stateFile, Json::writeString(writer, root) + "\n");
  }

  // Sends the curve to the running node's controls.
  AudioResult SendBands() {
    // Only while on, once the node proxy is bound.
    if (node == nullptr) return AudioResult::Failed;
    uint8_t buffer[2048];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    spa_pod_frame object{}, list{};
    // One Props object whose params property is a struct of alternating control names and float
    // gains: the pre-gain first, then each band's gain in band order.
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
    spa_pod_builder_prop(&builder, SPA_PROP_params, 0);
    spa_pod_builder_push_struct(&builder, &list);
    spa_pod_builder_string(&builder, kPreGainControl);
    spa_pod_builder_float(&builder, static_cast<float>(PreGainDb(bands)));
    for (int band = 0; band < kEqualiserBands; ++band) {
      spa_pod_builder_string(&builder, BandGainControl(band).c_str());
      spa_pod_builder_float(&builder, static_cast<float>(bands[static_cast<size_t>(band)]));
    }
    spa_pod_builder_pop(&builder, &list);
    const auto* param = static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
    // A null pod means the builder could not place the object in the 2048-byte buffer; nothing is
    // sent.
    if (param == nullptr) return AudioResult::Failed;
    if (pw_node_set_param(node, SPA_PARAM_Props, 0, param) < 0) return AudioResult::Failed;
    // Ok only after the server has handled the change.
    return Sync() ? AudioResult::Ok : AudioResult::Failed;
  }

  void Unload() {
    // The bound proxy goes before the module that owns its node; both pointers are reset so later
    // calls treat the equaliser as off.
    if (node != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(node));
    node = nullptr;
    if (module != nullptr) pw_impl_module_destroy(module);
    module = nullptr;
  }
};

namespace {

using State = PipeWireEqualiser::State;

// Only the core's done events count; they carry the sequences Sync waits for, and the signal wakes
// it.
void OnDone(void* data, uint32_t id, int seq) {
  auto* state = static_cast<State*>(data);
  if (id != PW_ID_CORE) return;
  state->doneSync = seq;
  pw_thread_loop_signal(state->loop, false);
}

void OnError(void* data, uint32_t id, int, int res, const char* message) {
  auto* state = static_cast<State*>(data);
  DebugOutput(std::string("PipeWire: ") + (message != nullptr ? message : spa_strerror(res)));
  // Only a broken pipe on the core ends the connection: it marks State broken and wakes any
  // waiter, so Sync and AwaitMetadata stop at once. Other errors are only logged.
  if (id == PW_ID_CORE && res == -EPIPE) {
    state->broken = true;
    pw_thread_loop_signal(state->loop, false);
  }
}

int OnProperty(void* data, uint32_t subject, const char* key, const char*, const char* value) {
  auto* state = static_cast<State*>(data);
  // Every property event, for any subject, counts as heard and wakes AwaitMetadata.
  state->metadataHeard = true;
  pw_thread_loop_signal(state->loop, false);
  if (subject != 0) return 0;
  // No key: every property of the subject went.
  if (key == nullptr || std::string_view(key) == kConfiguredSink)
    state->configured = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  return 0;
}

const pw_metadata_events kMetadataEvents = {
    .version = PW_VERSION_METADATA_EVENTS,
    .property = OnProperty,
};

// Records each node with its name, class and card, with missing strings stored as empty and any
// entry with the same id replaced. Binds only the first metadata object named default and listens
// to it; others are ignored while one is bound.
void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
  auto* state = static_cast<State*>(data);
  if (props == nullptr) return;
  if (std::string_view(type) == PW_TYPE_INTERFACE_Node) {
    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    state->nodes[id] = {name != nullptr ? name : "", mediaClass != nullptr ? mediaClass : "", CardOf(props)};
  } else if (std::string_view(type) == PW_TYPE_INTERFACE_Metadata && state->metadata == nullptr) {
    const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
    if (name == nullptr || std::string_view(name) != "default") return;
    state->metadata = static_cast<pw_metadata*>(
        pw_registry_bind(state->registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    if (state->metadata == nullptr) return;
    state->metadataId = id;
    pw_metadata_add_listener(state->metadata, &state->metadataListener, &kMetadataEvents, state);
  }
}

// Node entries go with their globals. When the bound metadata goes, its proxy is dropped and the
// configured value forgotten, so SetConfigured does nothing until OnGlobal binds a new default
// metadata.
void OnGlobalRemove(void* data, uint32_t id) {
  auto* state = static_cast<State*>(data);
  state->nodes.erase(id);
  if (id == state->metadataId && state->metadata != nullptr) {
    spa_hook_remove(&state->metadataListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(state->metadata));
    state->metadata = nullptr;
    state->metadataId = SPA_ID_INVALID;
    state->configured.reset();
  }
}

const pw_core_events kCoreEvents = {
    .version = PW_VERSION_CORE_EVENTS,
    .info = nullptr,
    .done = OnDone,
    .ping = nullptr,
    .error = OnError,
    .remove_id = nullptr,
    .bound_id = nullptr,
    .add_mem = nullptr,
    .remove_mem = nullptr,
};

const pw_registry_events kRegistryEvents = {
    .version = PW_VERSION_REGISTRY_EVENTS,
    .global = OnGlobal,
    .global_remove = OnGlobalRemove,
};

// Where PipeWire looks for its modules: $PIPEWIRE_MODULE_DIR (a list) or its own folder.
std::vector<std::filesystem::path> ModuleFolders() {
  std::vector<std::filesystem::path> folders;
  // A non-empty PIPEWIRE_MODULE_DIR replaces the built-in folder entirely. Entries are split at
  // colons and empty ones skipped: "a::b:" gives a and b.
  if (const char* list = std::getenv("PIPEWIRE_MODULE_DIR"); list != nullptr && *list != '\0') {
    std::string_view rest = list;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      if (colon != 0) folders.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return folders;
  }
  folders.emplace_back(KORU_PIPEWIRE_MODULE_DIR);
  return folders;
}

}  // namespace

// Any filesystem error counts as the module being absent.
bool PipeWireEqualiser::HasFilterChainModule() {
  std::error_code error;
  for (const auto& folder : ModuleFolders())
    if (std::filesystem::is_regular_file(folder / (std::string(kFilterChainModule) + ".so"), error)) return true;
  return false;
}

// Empty when there is no config folder, which makes Connect refuse.
std::string PipeWireEqualiser::DefaultStateFile() {
  const std::string folder = UserConfigFolder();
  return folder.empty() ? std::string() : folder + "/equaliser-output.json";
}

// With a card, the name ends in _card and its number: card 2 gives koru7315_equaliser_card2.
// Otherwise each non-alphanumeric character of the node name becomes an underscore, and the result
// is appended straight after the prefix.
std::string PipeWireEqualiser::SinkName(const EqualiserTarget& target) {
  std::string name = "koru7315_equaliser";
  if (target.alsaCard) return name + "_card" + std::to_string(*target.alsaCard);
  for (const char c : target.nodeName) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::unique_ptr<PipeWireEqualiser> PipeWireEqualiser::Connect(const EqualiserTarget& target,
                                                              const std::string& stateFile) {
  if (!HasFilterChainModule() || stateFile.empty()) return nullptr;
  static std::once_flag initialised;
  // pw_init runs once per process, however many equalisers connect.
  std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

  auto state = std::make_unique<State>();
  state->target = target;
  state->sinkName = SinkName(target);
  state->stateFile = stateFile;
  // On any early return from here, the State destructor tears down whatever exists so far.
  state->loop = pw_thread_loop_new("koru-equaliser", nullptr);
  if (state->loop == nullptr) return nullptr;
  state->context = pw_context_new(pw_thread_loop_get_loop(state->loop), nullptr, 0);
  if (state->context == nullptr || pw_thread_loop_start(state->loop) < 0) return nullptr;

  // The rest of the setup runs under the loop's lock, since the callbacks added here may already
  // run on the loop's thread.
  pw_thread_loop_lock(state->loop);
  state->core = pw_context_connect(state->context, nullptr, 0);
  bool ready = state->core != nullptr;
  if (ready) {
    pw_core_add_listener(state->core, &state->coreListener, &kCoreEvents, state.get());
    state->registry = pw_core_get_registry(state->core, PW_VERSION_REGISTRY, 0);
    ready = state->registry != nullptr;
  }
  if (ready) {
    pw_registry_add_listener(state->registry, &state->registryListener, &kRegistryEvents, state.get());
    // Globals first, then the metadata's properties.
    ready = state->Sync() && state->Sync();
  }
  if (ready) {
    state->AwaitMetadata();
    // A default output left by a killed earlier run is put back before any Enable.
    state->RestoreFromFile();
  }
  pw_thread_loop_unlock(state->loop);
  if (!ready) {
    DebugOutput("PipeWire not reached: no equaliser");
    return nullptr;
  }
  return std::unique_ptr<PipeWireEqualiser>(new PipeWireEqualiser(std::move(state)));
}

PipeWireEqualiser::PipeWireEqualiser(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Switching off on destruction restores the saved output before the connection closes.
PipeWireEqualiser::~PipeWireEqualiser() { Disable(); }

AudioResult PipeWireEqualiser::Enable(const Bands& bands) {
  State& s = *state_;
  pw_thread_loop_lock(s.loop);
  s.bands = bands;
  AudioResult result = AudioResult::Ok;
  // Already on: only the new gains are sent to the running node.
  if (s.module != nullptr) {
    result = s.SendBands();
  } else if (const auto targetId = s.FindNode([&](const NodeInfo& n) { return s.IsTarget(n); }); !targetId) {
    // No sink of the target exists: nothing is loaded and no file is written.
    result = AudioResult::NoDevice;
  } else if (!s.RememberPrevious()) {
    DebugOutput("equaliser: previous default output not saved");
    result = AudioResult::Failed;
  } else {
    const std::string arguments = FilterChainArguments(bands, s.sinkName, "Headset equaliser", s.nodes[*targetId].name);
    // The module runs inside our own context, so its sink is one of our connection's nodes.
    s.module = pw_context_load_module(s.context, kFilterChainModule, arguments.c_str(), nullptr);
    std::optional<uint32_t> ours;
    if (s.module != nullptr) {
      timespec deadline{};
      pw_thread_loop_get_time(s.loop, &deadline, kAnswerNs);
      // The module's sink reaches the server through this connection.
      while (s.Sync() && !(ours = s.FindNode([&](const NodeInfo& n) { return n.name == s.sinkName; }))) {
        timespec now{};
        pw_thread_loop_get_time(s.loop, &now, 0);
        if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec > deadline.tv_nsec)) break;
      }
    }
    if (ours)
      s.node = static_cast<pw_node*>(pw_registry_bind(s.registry, *ours, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
    // Without the bound node no bands can be sent, and without the default metadata the output
    // cannot be switched. Either way the module goes and the file is removed, since the configured
    // output was never changed.
    if (s.node == nullptr || s.metadata == nullptr) {
      DebugOutput("equaliser: the filter chain did not start");
      s.Unload();
      std::error_code ignored;
      std::filesystem::remove(s.stateFile, ignored);
      result = AudioResult::Failed;
    } else {
      // Only now does the equaliser become the configured output.
      s.SetConfigured(NameValue(s.sinkName));
      result = s.Sync() ? AudioResult::Ok : AudioResult::Failed;
    }
  }
  pw_thread_loop_unlock(s.loop);
  return result;
}

// Restores while the configured value still names our sink, then unloads; when off it does
// nothing. Always returns Ok.
AudioResult PipeWireEqualiser::Disable() {
  State& s = *state_;
  pw_thread_loop_lock(s.loop);
  if (s.module != nullptr) {
    s.RestoreFromFile();
    s.Unload();
    s.Sync();
  }
  pw_thread_loop_unlock(s.loop);
  return AudioResult::Ok;
}

// When off, the gains are only stored and Ok is returned.
AudioResult PipeWireEqualiser::SetBands(const Bands& bands) {
  State& s = *state_;
  pw_thread_loop_lock(s.loop);
  s.bands = bands;
  const AudioResult result = s.module != nullptr ? s.SendBands() : AudioResult::Ok;
  pw_thread_loop_unlock(s.loop);
  return result;
}

}  // namespace koru::audio
