// Lists the driver's devices through the library's own entry points.
#include "midimux/tools/devices.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "midimux/midimux.h"

namespace morvane::midimux {

namespace {

// Loads the driver library at run time, resolves its entry points into one table, and turns the
// answers into a plain list or printed text. read_devices keeps a fixed order: load, bind, choose
// the clock, open a sequencer handle, ask, close. run_devices_command calls it and prints either
// the error or the list. The table's members take their types from the declarations in midimux.h,
// so a changed signature there carries over here.
struct Entry {
  decltype(&MxOpen) open;
  decltype(&MxClose) close;
  decltype(&MxGetParam) get_param;
  decltype(&MxOutputInfo) output_info;
  decltype(&MxInputInfo) input_info;
  decltype(&MxUseVirtualClock) use_virtual_clock;
  decltype(&MxConfigPath) config_path;
};

// readlink adds no terminating zero, so the string is built from the returned length. The cut
// keeps the last slash: /opt/app/bin/tool gives /opt/app/bin/. On failure the result is empty,
// which leaves load_driver with the bare library name.
std::string program_dir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/') + 1);
}

// A name with a slash makes dlopen open that very file, while the bare name goes through the
// loader's usual search. When both fail, the dlerror text that read_devices reports describes the
// second attempt.
void* load_driver(const char* library_dir) {
  const std::string dir = library_dir ? std::string(library_dir) + "/" : program_dir();
  const std::string beside = dir + MIDIMUX_LIBRARY_NAME;
  if (void* h = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  return dlopen(MIDIMUX_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
}

template <typename F>
bool bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

// The chain stops at the first missing name and the members after it stay null, so the table may
// be used only when this returns true.
bool bind_all(void* lib, Entry& e) {
  return bind(lib, "MxOpen", e.open) && bind(lib, "MxClose", e.close) &&
         bind(lib, "MxGetParam", e.get_param) && bind(lib, "MxOutputInfo", e.output_info) &&
         bind(lib, "MxInputInfo", e.input_info) &&
         bind(lib, "MxUseVirtualClock", e.use_virtual_clock) &&
         bind(lib, "MxConfigPath", e.config_path);
}

const char* state_text(int state) {
  switch (state) {
    case MX_DEVICE_OPEN:
      return "open";
    case MX_DEVICE_CLOSED:
      return "closed";
    default:
      return "unavailable";
  }
}

// info takes a 0-based index and users see one more. An index that info refuses is skipped but
// keeps its number: if index 1 of 3 fails, the list holds ports 1 and 3.
std::vector<DeviceEntry> entries(int count, decltype(&MxOutputInfo) info) {
  std::vector<DeviceEntry> out;
  for (int i = 0; i < count; ++i) {
    MxDeviceInfo d;
    if (info(i, &d)) out.push_back({i + 1, d.name, d.backend, state_text(d.state), d.reason});
  }
  return out;
}

void print(std::FILE* out, const char* title, const std::vector<DeviceEntry>& list) {
  std::fprintf(out, "%s:\n", title);
  for (const DeviceEntry& d : list)
    std::fprintf(out, "  %2d  %-24s %-8s %-12s%s%s\n", d.number, d.name.c_str(), d.backend.c_str(),
                 d.state.c_str(), d.reason.empty() ? "" : "  ", d.reason.c_str());
  if (list.empty()) std::fprintf(out, "  (none)\n");
}

void ignore_notification(void*, uint32_t, uint32_t, int32_t) {}

}  // namespace

DeviceList read_devices(bool virtual_clock, const char* library_dir) {
  DeviceList result;
  void* lib = load_driver(library_dir);
  Entry e{};
  if (!lib || !bind_all(lib, e)) {
    result.error = std::string("cannot load ") + MIDIMUX_LIBRARY_NAME + ": " +
                   (lib ? "entry point missing" : dlerror());
    return result;
  }
  // The blocks are handed to the driver as headers followed by data, hence the alignment. Being
  // static they are shared between calls, so two calls must not overlap.
  alignas(8) static uint8_t input[MX_SEQ_INPUT_BYTES], output[MX_SEQ_OUTPUT_BYTES];
  auto* in = reinterpret_cast<MxBlockHeader*>(input);
  auto* outb = reinterpret_cast<MxBlockHeader*>(output);
  *in = MxBlockHeader{MX_SEQ_INPUT_CAPACITY, 0, 0, 0, {0, 0, 0}};
  *outb = MxBlockHeader{MX_SEQ_OUTPUT_CAPACITY, 0, 0, 0, {0, 0, 0}};
  e.use_virtual_clock(virtual_clock ? 1 : 0);
  const int handle = e.open(nullptr, ignore_notification, nullptr, MX_KIND_SEQUENCER, in, outb);
  if (handle < MX_HANDLE_MIN) {
    result.error = "the driver did not open";
    return result;
  }
  char config[1024];
  e.config_path(config, sizeof config);
  result.config_path = config;
  result.outputs = entries(e.get_param(MX_PARAM_OUTPUTS), e.output_info);
  result.inputs = entries(e.get_param(MX_PARAM_INPUTS), e.input_info);
  result.sync_source = e.get_param(MX_PARAM_SYNC_SOURCE);
  // The parameter counts from 0; adding one makes it match the numbers that entries gives, so 0
  // becomes input 1.
  result.sync_input = e.get_param(MX_PARAM_SYNC_INPUT) + 1;
  e.close(handle);
  e.use_virtual_clock(0);
  return result;
}

int run_devices_command(std::FILE* out, bool virtual_clock, const char* library_dir) {
  const DeviceList list = read_devices(virtual_clock, library_dir);
  if (!list.error.empty()) {
    std::fprintf(out, "%s\n", list.error.c_str());
    return 1;
  }
  std::fprintf(out, "configuration: %s\n", list.config_path.c_str());
  print(out, "outputs", list.outputs);
  print(out, "inputs", list.inputs);
  std::fprintf(out, "sync: %s\n", sync_text(list).c_str());
  return 0;
}

// A source number other than the two outside ones reads as internal, and the input is then left
// out of the text.
std::string sync_text(const DeviceList& list) {
  const std::string from = " from input " + std::to_string(list.sync_input);
  switch (list.sync_source) {
    case MX_SYNC_CLOCK:
      return "MIDI clock" + from;
    case MX_SYNC_MTC:
      return "MTC" + from;
    default:
      return "internal";
  }
}

}  // namespace morvane::midimux
