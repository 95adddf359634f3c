// Binds the Driver interface to the entry points of the loaded driver library.
#include "engine/driver_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <type_traits>

#include "engine/engine.h"
#include "song/program_directory.h"

namespace morvane::engine {

namespace {

// Turns the driver's shared library into a Driver object. The loaders hand a dlopen handle to
// bind_library, which fills one table of required entry points and gives table and handle to a
// LibraryDriver. That adapter forwards each virtual call through the table and owns the handle
// until it is destroyed. Optional entry points stay out of the table: driver_extras recognises the
// adapter by its type and looks them up in the same handle, and the two functions for held-back
// device starts build on it.
struct EntryPoints {
  decltype(&MxOpen) open;
  decltype(&MxClose) close;
  decltype(&MxGetParam) get_param;
  decltype(&MxOutputName) output_name;
  decltype(&MxSetTempoMap) set_tempo_map;
  decltype(&MxStart) start;
  decltype(&MxStop) stop;
  decltype(&MxSend) send;
  decltype(&MxLocateMs) locate_ms;
  decltype(&MxLocate) locate;
  decltype(&MxSetParam) set_param;
  decltype(&MxAckPosition) ack_position;
  decltype(&MxFastForward) fast_forward;
  decltype(&MxEndFastForward) end_fast_forward;
  decltype(&MxThruChannel) thru_channel;
  decltype(&MxThruPort) thru_port;
  decltype(&MxReset) reset;
};

// F is deduced from the table field, so the symbol is cast to the type its header declares. dlsym
// checks no signature, so header and library must agree. missing is written only on failure.
template <class F>
bool bind(void* library, const char* name, F& entry, std::string& missing) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  if (!entry) missing = name;
  return entry != nullptr;
}

// The && chain stops at the first failure, so missing holds the first absent name in this order. A
// field added to EntryPoints needs a bind here too, or it stays null and the forwarding call jumps
// through a null pointer.
bool bind_all(void* lib, EntryPoints& m, std::string& missing) {
  return bind(lib, "MxOpen", m.open, missing) && bind(lib, "MxClose", m.close, missing) &&
         bind(lib, "MxGetParam", m.get_param, missing) &&
         bind(lib, "MxOutputName", m.output_name, missing) &&
         bind(lib, "MxSetTempoMap", m.set_tempo_map, missing) &&
         bind(lib, "MxStart", m.start, missing) && bind(lib, "MxStop", m.stop, missing) &&
         bind(lib, "MxSend", m.send, missing) && bind(lib, "MxLocateMs", m.locate_ms, missing) &&
         bind(lib, "MxLocate", m.locate, missing) &&
         bind(lib, "MxSetParam", m.set_param, missing) &&
         bind(lib, "MxAckPosition", m.ack_position, missing) &&
         bind(lib, "MxFastForward", m.fast_forward, missing) &&
         bind(lib, "MxEndFastForward", m.end_fast_forward, missing) &&
         bind(lib, "MxThruChannel", m.thru_channel, missing) &&
         bind(lib, "MxThruPort", m.thru_port, missing) && bind(lib, "MxReset", m.reset, missing);
}

class LibraryDriver : public Driver {
 public:
  LibraryDriver(void* library, const EntryPoints& m) : library_(library), m_(m) {}
  // Unloads the code that m_ points to, unless another handle keeps it loaded, so pointers got
  // through symbol() must not be used after the driver is gone.
  ~LibraryDriver() override { dlclose(library_); }
  void* symbol(const char* name) const { return dlsym(library_, name); }

  int open(MxNotifyFn notify, void* context, int kind, MxBlockHeader* input,
           MxBlockHeader* output) override {
    return m_.open(nullptr, notify, context, kind, input, output);
  }
  void close(int handle) override { m_.close(handle); }
  int32_t get_param(int param) override { return m_.get_param(param); }
  int output_name(char* buffer26, int output_index) override {
    return m_.output_name(buffer26, output_index, 0);
  }
  int set_tempo_map(int handle, MxBlockHeader* block) override {
    return m_.set_tempo_map(handle, block);
  }
  int start() override { return m_.start(0); }
  void stop() override { m_.stop(); }
  int send(int handle, const uint8_t* message, int port) override {
    return m_.send(handle, message, port);
  }
  void locate_ms(int32_t ms) override { m_.locate_ms(ms); }
  void locate(int32_t ticks) override { m_.locate(ticks); }
  void set_param(int param, int32_t value) override { m_.set_param(param, value); }
  void ack_position(int handle) override { m_.ack_position(handle); }
  void fast_forward() override { m_.fast_forward(); }
  void end_fast_forward() override { m_.end_fast_forward(); }
  void thru_channel(int input, int channel) override { m_.thru_channel(input, channel); }
  void thru_port(int input, int port) override { m_.thru_port(input, port); }
  void reset() override { m_.reset(); }

 private:
  void* library_;
  EntryPoints m_;
};

}  // namespace

namespace {

// Takes over the handle whatever the outcome: it goes to the new driver or is closed here. error
// may be null and is left untouched on success.
std::shared_ptr<Driver> bind_library(void* library, std::string* error) {
  if (!library) {
    // dlerror describes the latest failure and clears it, so it is read before any other dl call.
    // After load_driver_library it tells of the second attempt.
    if (error) *error = dlerror();
    return nullptr;
  }
  EntryPoints m{};
  std::string missing;
  if (!bind_all(library, m, missing)) {
    if (error) *error = "entry point " + missing + " not found";
    dlclose(library);
    return nullptr;
  }
  return std::make_shared<LibraryDriver>(library, m);
}

}  // namespace

std::shared_ptr<Driver> load_driver_library(std::string* error) {
  const std::string beside = program_path(MIDIMUX_LIBRARY_NAME);
  // RTLD_NOW makes unresolved symbols fail here instead of at a first call later; RTLD_LOCAL keeps
  // the library's names out of the lookup of others.
  void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  // Tried only when the first dlopen fails. A library beside the program that opens but lacks an
  // entry point is an error, with no second try.
  if (!library) library = dlopen(MIDIMUX_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
  return bind_library(library, error);
}

std::shared_ptr<Driver> load_driver_library_at(const std::string& path, std::string* error) {
  return bind_library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL), error);
}

// When it returns false, x is unchanged. Otherwise every field is overwritten, with null for a
// name the library lacks.
bool driver_extras(Driver& driver, DriverExtras& x) {
  const auto* lib = dynamic_cast<const LibraryDriver*>(&driver);
  if (!lib) return false;
  // entry is a reference, so its decltype is a reference type; the cast needs the plain function
  // pointer type behind it.
  const auto get = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(lib->symbol(name));
  };
  get(x.set_config_path, "MxSetConfigPath");
  get(x.use_virtual_clock, "MxUseVirtualClock");
  get(x.advance_clock, "MxAdvanceClock");
  get(x.clock_now_us, "MxClockNowUs");
  get(x.set_capture_path, "MxSetCapturePath");
  get(x.render_wav, "MxRenderWav");
  get(x.inject_input, "MxInjectInput");
  get(x.output_info, "MxOutputInfo");
  get(x.input_info, "MxInputInfo");
  get(x.get_statistics, "MxGetStatistics");
  get(x.defer_device_starts, "MxDeferDeviceStarts");
  get(x.begin_device_starts, "MxBeginDeviceStarts");
  // True says only that the driver is a loaded library, so callers must still test each pointer
  // before calling it.
  return true;
}

// Takes no parameter so that it fits DriverLoader; the error text is not asked for, and a failure
// shows only as null.
std::shared_ptr<Driver> load_default_driver() {
  return load_driver_library();
}

std::shared_ptr<Driver> load_driver_deferring_starts() {
  std::shared_ptr<Driver> driver = load_driver_library();
  DriverExtras x;
  // Asked before the caller gets the driver, and so before it can open a port. Without this entry
  // point the driver is returned as it is.
  if (driver && driver_extras(*driver, x) && x.defer_device_starts) x.defer_device_starts(1);
  return driver;
}

void begin_device_starts(Driver& driver) {
  DriverExtras x;
  if (driver_extras(driver, x) && x.begin_device_starts) x.begin_device_starts();
}

}  // namespace morvane::engine
