/*
 * Keeps one running instance per user on POSIX. claim_single_instance takes a non-blocking flock
 * on "<identifier>.lock"; whoever gets it unlinks any stale "<identifier>.sock", binds and listens
 * there, and hands lock, listener and a wake pipe to a SocketServer, whose thread accepts peers. A
 * start that finds the lock held connects to that socket, sends a 4-byte big-endian length
 * followed by the JSON from encode_forwarded_start, and waits for one 'k' byte. The server checks
 * the peer's uid, reads the frame under a deadline, decodes it, calls on_forward and then
 * acknowledges.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <nlohmann/json.hpp>

#include "single_instance.hpp"
#include "tessal/system/fault.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::shell {
namespace {

using Clock = std::chrono::steady_clock;
// A single deadline per accepted peer covers reading the header and the body and sending the
// acknowledgement, so a client that connects and stays silent holds the listener thread for at
// most two seconds.
constexpr std::chrono::milliseconds kServerReadTimeout{2000};

// Move-only owner of a descriptor where -1 means empty. Because reset closes only non-negative
// values, the raw result of ::open, ::socket or ::accept4 can be wrapped directly and checked
// afterwards with get().
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // Without this check, self-assignment would close the descriptor it then keeps.
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// lstat is used rather than stat, so a symbolic link to a folder fails S_ISDIR and is refused. The
// mask requires that group and others have no bits at all: mode 0700 passes, 0750 fails.
bool private_folder_of_ours(const std::filesystem::path& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
         (status.st_mode & 077) == 0;
}

std::string failure(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.native() + ": " + system::os_error_text(error);
}

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // The remaining time is recomputed on every pass, so retries after EINTR never run past the
    // deadline. Truncation to milliseconds turns 0.4 ms left into 0, which counts as a time-out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left));
    // POLLERR or POLLHUP also make ready positive; the caller's send or recv then reports the
    // failure.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool send_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    if (!wait_for(fd, POLLOUT, deadline)) return false;
    // The sockets are non-blocking, so each send follows a wait for POLLOUT. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of SIGPIPE, and a partial send just advances the
    // view.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads exactly `size` bytes before `deadline`.
bool receive_exactly(int fd, char* into, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    if (!wait_for(fd, POLLIN, deadline)) return false;
    const ssize_t got = ::recv(fd, into, size, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // recv returning 0 means the peer closed before `size` bytes arrived, which is a failure.
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string framed(const std::string& message) {
  std::string frame(4, '\0');
  // Most significant byte first. A 300-byte message (0x12C) gives the prefix 00 00 01 2C.
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((message.size() >> (24 - 8 * i)) & 0xff);
  return frame + message;
}

Expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating NUL, hence >= rather than >. The memcpy below
  // copies size + 1 bytes to include that NUL.
  if (path.native().size() >= sizeof(address.sun_path)) return fail("socket path too long: " + path.native());
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  return address;
}

// thread_ is declared last, so serve() starts only after every other member is initialised;
// members are constructed in declaration order.
class SocketServer final : public InstanceServer {
 public:
  SocketServer(Descriptor lock, Descriptor listener, Descriptor wake_read, Descriptor wake_write,
               std::function<void(ForwardedStart)> on_forward)
      : lock_(std::move(lock)),
        listener_(std::move(listener)),
        wake_read_(std::move(wake_read)),
        wake_write_(std::move(wake_write)),
        on_forward_(std::move(on_forward)),
        thread_([this] { serve(); }) {}

  ~SocketServer() override {
    const char stop = 's';
    // One byte on the wake pipe makes serve's poll return, and join must finish before the
    // members' destructors close the listener and release the lock.
    [[maybe_unused]] const auto ignored = ::write(wake_write_.get(), &stop, 1);
    thread_.join();
  }

 private:
  void serve() {
    for (;;) {
      // No time-out: the thread sleeps until a peer connects or the destructor writes to the pipe.
      pollfd entries[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
      if (::poll(entries, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The wake pipe is checked first, so a stop request wins over a pending connection.
      if (entries[1].revents != 0) return;
      if (entries[0].revents == 0) continue;
      // Peers are non-blocking, so every read and write on them goes through wait_for and its
      // deadline. The Descriptor closes the peer after each answer, whether or not it succeeded.
      Descriptor peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (peer.get() < 0) continue;
      try {
        answer(peer.get());
      } catch (...) {
        system::report_escaped_exception(std::current_exception());
      }
    }
  }

  void answer(int peer) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the uid of the connecting process. A peer of another user is closed
    // without any reply.
    if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != ::getuid()) {
      return;  // only the same user may ask
    }
    const auto deadline = Clock::now() + kServerReadTimeout;
    unsigned char header[4];
    if (!receive_exactly(peer, reinterpret_cast<char*>(header), 4, deadline)) return;
    const std::size_t size = (std::size_t{header[0]} << 24) | (std::size_t{header[1]} << 16) |
                             (std::size_t{header[2]} << 8) | std::size_t{header[3]};
    // The limit is checked before allocating, so a header of ff ff ff ff cannot make the thread
    // reserve about 4 GiB.
    if (size > kForwardMessageLimit) return;
    std::string message(size, '\0');
    if (!receive_exactly(peer, message.data(), size, deadline)) return;
    auto start = decode_forwarded_start(message);
    if (!start) return;
    // on_forward runs on this listener thread before the acknowledgement, so the later start waits
    // while it runs, within its own forward_timeout.
    on_forward_(std::move(*start));
    send_all(peer, "k", deadline);
  }

  Descriptor lock_;
  Descriptor listener_;
  Descriptor wake_read_;
  Descriptor wake_write_;
  std::function<void(ForwardedStart)> on_forward_;
  std::thread thread_;
};

bool forward_to_first(const sockaddr_un& address, const ForwardedStart& start, const InstanceTiming& timing) {
  // Retries cover the moment when the first start already holds the lock but has not yet bound or
  // listened. With the default timing that is 40 tries 25 ms apart, about one second.
  for (int attempt = 0; attempt < timing.connect_tries; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(timing.connect_interval);
    Descriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connection.get() < 0) return false;
    // Only a failed connect is retried. Once connected, any failure to send or to read the 'k'
    // returns false at once.
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) continue;
    const int flags = ::fcntl(connection.get(), F_GETFL);
    ::fcntl(connection.get(), F_SETFL, flags | O_NONBLOCK);
    // Non-blocking from here on, so the send and the wait for the acknowledgement share one
    // forward_timeout deadline.
    const auto deadline = Clock::now() + timing.forward_timeout;
    char acknowledgement = 0;
    return send_all(connection.get(), framed(encode_forwarded_start(start)), deadline) &&
           receive_exactly(connection.get(), &acknowledgement, 1, deadline) && acknowledgement == 'k';
  }
  return false;
}

}  // namespace

Expected<std::filesystem::path, std::string> single_instance_folder() {
  // XDG_RUNTIME_DIR is used only if it is an absolute path that passes the ownership and mode
  // check. Otherwise the folder is, for example, /tmp/tessal-wallet-1000 for uid 1000, under
  // TMPDIR when that is absolute.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    if (private_folder_of_ours(runtime)) return std::filesystem::path(runtime);
  }
  const char* temporary = std::getenv("TMPDIR");
  const std::filesystem::path base = (temporary && temporary[0] == '/') ? temporary : "/tmp";
  const std::filesystem::path folder = base / ("tessal-wallet-" + std::to_string(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(failure("cannot create", folder, errno));
  // EEXIST is tolerated above, so this check is what refuses an existing folder owned by someone
  // else, one with loose permissions, or a link.
  if (!private_folder_of_ours(folder)) return fail("not a private folder of this user: " + folder.native());
  return folder;
}

Expected<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& folder,
                                                           std::string_view identifier, const ForwardedStart& start,
                                                           std::function<void(ForwardedStart)> on_forward,
                                                           const InstanceTiming& timing) {
  const auto lock_path = folder / (std::string(identifier) + ".lock");
  const auto socket_path = folder / (std::string(identifier) + ".sock");
  // The address is built first, so a path too long for sun_path fails before any file is created.
  auto address = socket_address(socket_path);
  if (!address) return fail(std::move(address.error()));

  // O_NOFOLLOW refuses a symbolic link at the lock path. The file's contents are never used; only
  // its flock matters.
  Descriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return fail(failure("cannot open", lock_path, errno));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another process holds the lock; any other error is a failure rather
    // than a second start.
    if (errno != EWOULDBLOCK) return fail(failure("cannot lock", lock_path, errno));
    return InstanceClaim{SecondInstance{forward_to_first(*address, start, timing)}};
  }

  // Ours now: whatever socket file is there was left by an instance that ended.
  ::unlink(socket_path.c_str());
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return fail(failure("cannot create a socket for", socket_path, errno));
  // bind fails on an existing path, which is why the stale socket file is unlinked first.
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return fail(failure("cannot bind", socket_path, errno));
  }
  ::chmod(socket_path.c_str(), 0600);
  if (::listen(listener.get(), 8) != 0) return fail(failure("cannot listen on", socket_path, errno));
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return fail(failure("cannot create a pipe for", socket_path, errno));
  // The lock descriptor moves into the server, so the lock stays held exactly as long as the
  // server object lives.
  return InstanceClaim{FirstInstance{std::make_unique<SocketServer>(std::move(lock), std::move(listener),
                                                                    Descriptor(wake[0]), Descriptor(wake[1]),
                                                                    std::move(on_forward))}};
}

std::string encode_forwarded_start(const ForwardedStart& start) {
  nlohmann::json message = {{"args", start.arguments}, {"cwd", start.working_folder}};
  // The replace handler writes U+FFFD for invalid UTF-8 in arguments or folder names instead of
  // throwing.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Expected<ForwardedStart, std::string> decode_forwarded_start(std::string_view message) {
  if (message.size() > kForwardMessageLimit) return fail(std::string("message too long"));
  // With exceptions off, a syntax error yields a discarded value instead of throwing.
  const auto json = nlohmann::json::parse(message, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("args") || !json["args"].is_array() ||
      !json.contains("cwd") || !json["cwd"].is_string()) {
    return fail(std::string("malformed message"));
  }
  ForwardedStart start;
  for (const auto& argument : json["args"]) {
    // A single non-string element rejects the whole message. Extra keys are ignored, and an empty
    // "args" array is accepted.
    if (!argument.is_string()) return fail(std::string("malformed message"));
    start.arguments.push_back(argument.get<std::string>());
  }
  start.working_folder = json["cwd"].get<std::string>();
  return start;
}

}  // namespace tessal::shell
