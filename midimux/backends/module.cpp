// Loading a device's module, and the device that stands for it when the module is missing.
#include "midimux/backends/module.h"

#include <dlfcn.h>

#include <string>

#include "midimux/backends/background_start.h"

namespace morvane::midimux {

namespace {

// A device whose module cannot be loaded: there, and unavailable with the reason.
class MissingModuleDevice : public Backend {
 public:
  MissingModuleDevice(DeviceNames names, std::string reason)
      : names_(std::move(names)), reason_(std::move(reason)) {}
  const char* kind() const override { return names_.kind; }
  bool available() const override { return false; }
  std::string reason() const override { return reason_; }
  int output_count() const override { return static_cast<int>(names_.outputs.size()); }
  std::string output_name(int local) const override { return names_.outputs.at(local); }
  int input_count() const override { return static_cast<int>(names_.inputs.size()); }
  std::string input_name(int local) const override { return names_.inputs.at(local); }
  bool send(int, const uint8_t*, size_t) override { return true; }

 private:
  const DeviceNames names_;
  const std::string reason_;
};

std::string directory_of_this_code() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&directory_of_this_code), &info) || !info.dli_fname)
    return {};
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The entry point, or null with the reason in error. A module already loaded is found again
// at once by the dynamic loader.
ModuleEntry load_entry(const ModuleDevice& device, std::string& error) {
  void* module = dlopen((directory_of_this_code() + device.module).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) module = dlopen(device.module, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = std::string("cannot load ") + device.module + ": " + dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<ModuleEntry>(dlsym(module, device.entry));
  if (!entry) error = std::string(device.module) + " has no " + device.entry;
  return entry;
}

}  // namespace

std::unique_ptr<Backend> load_module_device(const ModuleDevice& device, const Config& cfg,
                                            bool virtual_clock) {
  std::string error;
  const ModuleEntry entry = load_entry(device, error);
  if (!entry) return std::make_unique<MissingModuleDevice>(device.names, error);
  return std::unique_ptr<Backend>(entry(&cfg, virtual_clock ? 1 : 0));
}

std::unique_ptr<Backend> make_module_backend(const ModuleDevice& device, const Config& cfg,
                                             bool virtual_clock) {
  if (virtual_clock) return load_module_device(device, cfg, true);
  return start_in_background(
      {device.names, [device, cfg] { return load_module_device(device, cfg, false); }});
}

}  // namespace morvane::midimux
