// The ALSA sequencer client "Morvane": output ports that other programs and hardware connect
// to, one input port, optional connection by client or port name, and a thread reading input
// and the system's announcements (which keep the outputs' subscriber lists current). Without
// /dev/snd/seq it reports why and plays nothing. It is a module of its own, libmidimux_alsa.so,
// loaded when the client starts.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "midimux/backends/alsa_delivery.h"
#include "midimux/backends/alsa_module.h"
#include "midimux/backends/alsa_pool.h"
#include "midimux/backends/alsa_quiet.h"
#include "midimux/backends/alsa_translate.h"
#include "midimux/backends/backend.h"

namespace morvane::midimux {

namespace {

class AlsaBackend : public Backend {
 public:
  explicit AlsaBackend(const Config& cfg);
  ~AlsaBackend() override;

  const char* kind() const override { return "alsa"; }
  bool available() const override { return seq_ != nullptr; }
  std::string reason() const override { return reason_; }
  int output_count() const override { return outputs_; }
  std::string output_name(int local) const override { return alsa_output_name(name_, local); }
  int input_count() const override { return 1; }
  std::string input_name(int) const override { return alsa_input_name(name_); }
  bool send(int local, const uint8_t* bytes, size_t n) override;
  std::string failure_reason() const override { return failure_; }
  void start_input(InputSink sink) override;
  void count_misses_in(std::atomic<uint64_t>* counter) override { misses_ = counter; }

 private:
  void connect_by_name(const Config& cfg);
  void refresh_subscribers();
  std::vector<SeqAddress> query_subscribers(int port);
  void read_input();

  // Null when the sequencer did not open; send(), start_input() and the destructor test it first.
  snd_seq_t* seq_ = nullptr;
  std::string name_, reason_, failure_;
  // The configured number, reported even when the sequencer did not open and out_ports_ is empty.
  int outputs_;
  std::vector<int> out_ports_;
  int in_port_ = -1;
  int announce_port_ = -1;  // private: hears of subscriptions, for the lists below
  // Belongs to seq_, so the destructor does not close it. While it is -1, receiver_free_cells()
  // answers -1 and send() goes ahead without checking room.
  int seq_fd_ = -1;         // the sequencer's device, to ask receivers' room
  int stop_fd_ = -1;
  InputSink sink_;
  // Not owned; while null, send() counts nothing.
  std::atomic<uint64_t>* misses_ = nullptr;
  std::mutex io_;  // one sequencer handle serves the clock thread's output and the reader
  std::mutex subscribers_mutex_;                      // taken before io_
  std::vector<std::vector<Subscriber>> subscribers_;  // per output port
  std::thread reader_;
};

AlsaBackend::AlsaBackend(const Config& cfg)
    : name_(cfg.alsa_client_name), outputs_(cfg.alsa_outputs) {
  // Non-blocking mode lets an output call return -EAGAIN instead of sleeping with io_ held, and
  // ends the reader's drain loop once no event is left.
  const int err = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (err < 0) {
    seq_ = nullptr;
    reason_ = std::string("no ALSA sequencer (/dev/snd/seq): ") + snd_strerror(err);
    return;
  }
  snd_seq_set_client_name(seq_, name_.c_str());
  // Capabilities are seen from the other client's side: an output is a port others read from, the
  // input below one they write to.
  for (int i = 0; i < outputs_; ++i)
    out_ports_.push_back(snd_seq_create_simple_port(
        seq_, output_name(i).c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION));
  in_port_ = snd_seq_create_simple_port(
      seq_, input_name(0).c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  announce_port_ = snd_seq_create_simple_port(seq_, (name_ + " announcements").c_str(),
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                              SND_SEQ_PORT_TYPE_APPLICATION);
  if (announce_port_ >= 0)
    snd_seq_connect_from(seq_, announce_port_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  pollfd device{};
  if (snd_seq_poll_descriptors(seq_, &device, 1, POLLOUT) == 1) seq_fd_ = device.fd;
  reason_ = "client " + std::to_string(snd_seq_client_id(seq_));
  // refresh_subscribers() indexes this list by output, so it needs its full size first.
  subscribers_.resize(out_ports_.size());
  connect_by_name(cfg);
  // Runs after connect_by_name() so that the connections made there are listed before the first
  // send. No lock is needed yet, as no other thread knows the object.
  refresh_subscribers();
}

// The reader uses both stop_fd_ and seq_, so it is woken and joined before either is closed.
AlsaBackend::~AlsaBackend() {
  if (reader_.joinable()) {
    // An eventfd takes eight-byte writes; a non-zero count makes it readable, which ends the
    // reader's endless poll().
    const uint64_t one = 1;
    (void)!write(stop_fd_, &one, sizeof one);
    reader_.join();
  }
  if (stop_fd_ >= 0) close(stop_fd_);
  if (seq_) snd_seq_close(seq_);
}

// Connects output i to the first port of another client whose client or port name contains
// alsa.connect_out number i, and the input from the first such port for alsa.connect_in.
void AlsaBackend::connect_by_name(const Config& cfg) {
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // The query looks for the next higher number, so starting at -1 includes client 0; the port
  // query below starts the same way.
  snd_seq_client_info_set_client(client, -1);
  const int self = snd_seq_client_id(seq_);
  std::vector<bool> out_done(out_ports_.size(), false);
  // With no name configured the input counts as connected already, and the scan leaves it alone.
  bool in_done = cfg.alsa_connect_in.empty();
  while (snd_seq_query_next_client(seq_, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    if (id == self) continue;
    const std::string cname = snd_seq_client_info_get_name(client);
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq_, port) >= 0) {
      const std::string pname = snd_seq_port_info_get_name(port);
      const unsigned caps = snd_seq_port_info_get_capability(port);
      const int pid = snd_seq_port_info_get_port(port);
      // With four outputs and two names, only outputs 0 and 1 are tried. The loop does not stop at
      // a match, so one port can serve several outputs.
      for (size_t i = 0; i < out_ports_.size() && i < cfg.alsa_connect_out.size(); ++i) {
        if (out_done[i] || !(caps & SND_SEQ_PORT_CAP_SUBS_WRITE)) continue;
        // A refused connection leaves the output not done, so a later matching port gets its
        // chance.
        if (name_matches(cname, pname, cfg.alsa_connect_out[i]))
          out_done[i] = snd_seq_connect_to(seq_, out_ports_[i], id, pid) >= 0;
      }
      if (!in_done && (caps & SND_SEQ_PORT_CAP_SUBS_READ) &&
          name_matches(cname, pname, cfg.alsa_connect_in))
        in_done = snd_seq_connect_from(seq_, in_port_, id, pid) >= 0;
    }
  }
}

// Asks for the subscribers one index at a time until the query fails, which marks the end of the
// list. It locks io_ itself, so a caller must not hold that mutex.
std::vector<SeqAddress> AlsaBackend::query_subscribers(int port) {
  snd_seq_query_subscribe_t* query;
  snd_seq_query_subscribe_alloca(&query);
  snd_seq_addr_t root{static_cast<unsigned char>(snd_seq_client_id(seq_)),
                      static_cast<unsigned char>(port)};
  snd_seq_query_subscribe_set_root(query, &root);
  snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
  snd_seq_query_subscribe_set_index(query, 0);
  std::vector<SeqAddress> found;
  std::lock_guard lock(io_);
  while (snd_seq_query_port_subscribers(seq_, query) >= 0) {
    const snd_seq_addr_t* a = snd_seq_query_subscribe_get_addr(query);
    found.push_back({a->client, a->port});
    // The query does not advance by itself; without this step the loop would read the same
    // subscriber again and again.
    snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
  }
  return found;
}

// With subscribers_mutex_ held.
void AlsaBackend::refresh_subscribers() {
  // The old list goes in with the fresh addresses, so the merge sees both. Each query takes io_,
  // which must therefore be free here.
  for (size_t i = 0; i < out_ports_.size(); ++i)
    subscribers_[i] = merge_subscribers(subscribers_[i], query_subscribers(out_ports_[i]));
}

// True means the device has not failed, not that the message arrived: an unknown output, an
// untranslatable message or a receiver that missed it also give true. Only a broken_error gives
// false.
bool AlsaBackend::send(int local, const uint8_t* bytes, size_t n) {
  if (!seq_ || local < 0 || static_cast<size_t>(local) >= out_ports_.size()) return true;
  snd_seq_event_t ev;
  if (!midi_to_alsa(bytes, n, ev)) return true;
  snd_seq_ev_set_source(&ev, out_ports_[local]);
  // Bypasses the sequencer's queues, so the event goes out when send() is called and the timing
  // stays with the caller.
  snd_seq_ev_set_direct(&ev);
  const bool sysex = ev.type == SND_SEQ_EVENT_SYSEX;
  const std::span<const uint8_t> whole(bytes, n);
  const auto chunks = sysex ? sysex_chunks(whole) : std::vector{whole};
  // An event waits, as for a full pool, until the receiver has room for it whole: the kernel
  // would drop everything the receiver had not read yet if its pool overflowed.
  const auto send_chunk = [&](const SeqAddress& to, std::span<const uint8_t> chunk) {
    const int room = receiver_free_cells(seq_fd_, to.client);
    // A note needs one cell: with room 0 it waits, with room 1 it goes. A room of -1 means
    // unknown, and the event is tried anyway.
    if (room >= 0 && room < (sysex ? sysex_cells(chunk.size()) : 1)) return -EAGAIN;
    if (sysex)
      snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(chunk.size()),
                           const_cast<uint8_t*>(chunk.data()));
    // One receiver is addressed at a time, not all subscribers at once, so that a full one can be
    // retried or counted as missing without repeating the event to the others.
    snd_seq_ev_set_dest(&ev, to.client, to.port);
    // Held for one output call only, so the reader can take in events between chunks and during
    // pauses.
    std::lock_guard lock(io_);
    return snd_seq_event_output_direct(seq_, &ev);
  };
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  // Held for the whole delivery, pauses included, so that the reader cannot replace the list while
  // it is being walked.
  std::lock_guard lock(subscribers_mutex_);
  const DeliveryOutcome outcome =
      deliver_to_subscribers(subscribers_[local], chunks, send_chunk, pause,
                             sysex ? SYSEX_PATIENCE_PAUSES : BUSY_PATIENCE_PAUSES);
  // A plain tally that orders no other data, so relaxed is enough.
  if (misses_ && outcome.missed) misses_->fetch_add(outcome.missed, std::memory_order_relaxed);
  // subscribers_mutex_ is still held here, as the refresh requires, and io_ is free again.
  if (outcome.stale) refresh_subscribers();
  if (outcome.broken_error == 0) return true;
  failure_ = std::string("the ALSA sequencer failed: ") + snd_strerror(outcome.broken_error);
  return false;
}

// The sink and the stop descriptor are set before the thread starts, so the reader sees both.
// Without a stop descriptor no reader is started, because the destructor could not wake it.
void AlsaBackend::start_input(InputSink sink) {
  if (!seq_) return;
  sink_ = std::move(sink);
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) return;
  reader_ = std::thread([this] { read_input(); });
}

void AlsaBackend::read_input() {
  const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
  // One slot more than the sequencer needs: the last one, at index count, is for stop_fd_.
  std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
  snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
  fds[count] = pollfd{stop_fd_, POLLIN, 0};
  std::vector<uint8_t> bytes;
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    // Tested before any event is read, so input still waiting at shutdown is dropped.
    if (fds[count].revents) return;
    // Taken out under the lock that send() also holds, handed on after it: the sink takes the
    // driver's lock, which the clock thread holds while it sends.
    std::vector<std::vector<uint8_t>> messages;
    bool announced = false;
    {
      std::lock_guard lock(io_);
      snd_seq_event_t* ev = nullptr;
      // Empties everything waiting in one go. The event belongs to the library's buffer, so it is
      // converted to bytes before the next call.
      while (snd_seq_event_input(seq_, &ev) >= 0 && ev) {
        if (ev->dest.port == announce_port_) {
          // Only noted here: several announcements in one drain cost a single refresh.
          announced = true;
          continue;
        }
        // alsa_to_midi() appends, so the last event's bytes must go first.
        bytes.clear();
        alsa_to_midi(*ev, bytes);
        if (!bytes.empty()) messages.push_back(bytes);
      }
    }
    // Waits until io_ is released: taking subscribers_mutex_ inside that block would reverse
    // send()'s lock order, and the two threads could deadlock.
    if (announced) {
      std::lock_guard lock(subscribers_mutex_);
      refresh_subscribers();
    }
    for (const auto& m : messages) sink_(0, m.data(), m.size());
  }
}

}  // namespace

}  // namespace morvane::midimux

// The module's one entry point (the driver loads it as a ModuleEntry).
extern "C" __attribute__((visibility("default"))) morvane::midimux::Backend* midimux_alsa_backend(
    const morvane::midimux::Config* cfg, int) {
  morvane::midimux::quiet_alsa_library();
  return new morvane::midimux::AlsaBackend(*cfg);
}
