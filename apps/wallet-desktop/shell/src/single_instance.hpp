// One running program per user. The first start holds a lock (flock) for as
// long as it lives and listens on a Unix-domain socket beside it; a later
// start finds the lock taken, hands its arguments and working folder to the
// first over the socket, and ends. A crashed first start leaves its socket
// file behind but not its lock, so the next start takes over.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessal/core/expected.hpp"

namespace tessal::shell {

struct ForwardedStart {
  std::vector<std::string> arguments;
  std::string working_folder;
};

struct InstanceTiming {
  int connect_tries = 40;
  std::chrono::milliseconds connect_interval{25};
  std::chrono::milliseconds forward_timeout{10'000};
};

inline constexpr std::size_t kForwardMessageLimit = 64 * 1024;

// $XDG_RUNTIME_DIR when it is a folder of ours and private; else a per-user
// folder under the temporary folder, created with mode 0700 and checked to
// be ours, private and no link.
[[nodiscard]] Expected<std::filesystem::path, std::string> single_instance_folder();

// The first instance's listener; it lives as long as the program.
class InstanceServer {
 public:
  virtual ~InstanceServer() = default;
};

struct FirstInstance {
  std::unique_ptr<InstanceServer> server;
};
struct SecondInstance {
  bool reached_first = false;  // whether the first instance took the message
};
using InstanceClaim = std::variant<FirstInstance, SecondInstance>;

// Claims the instance keyed on `identifier` in `folder`. As the first, calls
// `on_forward` on its listener thread for every later start of the same
// user; as a later start, forwards `start` to the first.
[[nodiscard]] Expected<InstanceClaim, std::string> claim_single_instance(
    const std::filesystem::path& folder, std::string_view identifier, const ForwardedStart& start,
    std::function<void(ForwardedStart)> on_forward, const InstanceTiming& timing = {});

// The message a later start sends, and its reading (bounded, checked).
[[nodiscard]] std::string encode_forwarded_start(const ForwardedStart& start);
[[nodiscard]] Expected<ForwardedStart, std::string> decode_forwarded_start(std::string_view message);

}  // namespace tessal::shell
