/*
 * Runs a line-based command loop that reads newline-separated JSON requests from a file
 * descriptor, dispatches each through the command router and writes each reply as one JSON line.
 * LineReader yields lines from a buffer that wipes what it frees. pass_on parses a request and
 * ties a ReplySlot to the call's responder, and the slot writes exactly one line when answered or
 * released. ReplyOutput serializes writes under a mutex, and PendingCalls counts open slots so the
 * runner returns only after every call has been settled.
 */
#include "tessal/commands/command_lines.hpp"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>

#include <unistd.h>

#include "tessal/commands/command_arguments.hpp"
#include "tessal/commands/result_records.hpp"
#include "tessal/core/secure_memory.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::commands {
namespace {

using nlohmann::json;

// Lines of a file descriptor, read straight into a buffer that wipes every
// block it frees; a line handed out is wiped when the next one is asked for.
class LineReader {
 public:
  explicit LineReader(int input) : input_(input) {}

  // The next line without its break; nothing at the end of the input.
  std::optional<std::string_view> next() {
    // The line handed out last is wiped and dropped first, so the view returned by the previous
    // call is no longer valid after this point.
    drop_consumed();
    for (;;) {
      // The search resumes at scanned_, so bytes already checked before a read are not scanned
      // again.
      if (const auto end = buffer_.find('\n', scanned_); end != SecureString::npos) {
        // The line and its break are only marked consumed; they stay in the buffer until the next
        // call so the returned view keeps pointing at live bytes.
        consumed_ = end + 1;
        scanned_ = 0;
        return std::string_view(buffer_.data(), end);
      }
      // No break yet, so everything buffered is recorded as scanned before more is read.
      scanned_ = buffer_.size();
      // At end of input, a last line without a break is returned whole, and an empty remainder
      // ends the stream.
      if (ended_) {
        if (buffer_.empty()) return std::nullopt;
        consumed_ = buffer_.size();
        scanned_ = 0;
        return std::string_view(buffer_);
      }
      read_more();
    }
  }

 private:
  static constexpr std::size_t kChunk = 4096;

  // Grows the buffer by one chunk, reads into the tail, then trims it back to the bytes actually
  // read; for example, 10 buffered bytes and a read of 7 leave a size of 17, while an error or a
  // zero-byte read marks the end.
  void read_more() {
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + kChunk);
    ssize_t count;
    // Reads interrupted by a signal are retried; any other error ends the input just like end of
    // file.
    do {
      count = ::read(input_, buffer_.data() + old_size, kChunk);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) ended_ = true;
    buffer_.resize(old_size + static_cast<std::size_t>(count > 0 ? count : 0));
  }

  // The consumed bytes are wiped before erase shifts the remaining bytes to the front.
  void drop_consumed() {
    if (consumed_ == 0) return;
    const std::size_t old_size = buffer_.size();
    secure_wipe(buffer_.data(), consumed_);
    buffer_.erase(0, consumed_);
    // Moving the rest forward left a stale copy of its end behind the new end.
    const std::size_t kept = buffer_.size();
    // Example: with 100 bytes and 30 consumed, erase leaves 70; growing back to 100 zero-fills
    // bytes 70 to 99, and the second resize sets the size back to 70.
    buffer_.resize(old_size, '\0');
    buffer_.resize(kept);
    consumed_ = 0;
  }

  int input_;
  SecureString buffer_;
  // Length of the line handed out last, including its break; it is dropped on the next call to
  // next.
  std::size_t consumed_ = 0;
  std::size_t scanned_ = 0;  // bytes already known to hold no line break
  // Set when a read reports end or error and never cleared, so later calls only drain what is
  // buffered.
  bool ended_ = false;
};

// Counts calls that have a reply slot but no reply yet; the runner blocks on this count before it
// returns.
class PendingCalls {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void settle() {
    std::lock_guard lock(mutex_);
    --count_;
    settled_.notify_all();  // under the lock: the waiter may go away right after
  }
  void wait_for_all() {
    std::unique_lock lock(mutex_);
    // Returns at once when nothing was added, and otherwise blocks until every add has been
    // matched by a settle.
    settled_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable settled_;
  std::size_t count_ = 0;
};

// Writes each reply as a single line under a mutex, so concurrent replies never interleave inside
// a line.
class ReplyOutput {
 public:
  explicit ReplyOutput(const LineWriter& writer) : writer_(writer) {}

  // Produces {"id":<id>,"ok":true,"value":<json>} or the ok false and error form; id and
  // json_value are inserted as already-serialized JSON, without escaping.
  void write(std::string_view id, bool ok, std::string_view json_value) {
    std::string line;
    // The fixed text adds at most 27 bytes, so 32 spare bytes let the line be built without
    // regrowth, which would leave unwiped copies behind.
    line.reserve(id.size() + json_value.size() + 32);
    line += "{\"id\":";
    line += id;
    line += ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"error\":";
    line += json_value;
    line += '}';
    {
      std::lock_guard lock(mutex_);
      writer_(line);
    }
    // The whole buffer is wiped because the value can be a secret text such as a recovery phrase.
    secure_wipe(line.data(), line.capacity());
  }

 private:
  std::mutex mutex_;
  const LineWriter& writer_;
};

// The runner's end of one call's responder: writes the reply line, or, when
// the call is released without a reply, a line that says so.
class ReplySlot {
 public:
  // Each slot counts as pending from construction until deliver settles it.
  ReplySlot(std::string id, ReplyOutput& output, PendingCalls& pending)
      : id_(std::move(id)), output_(output), pending_(pending) {
    pending_.add();
  }
  // A slot released unanswered still writes an error line and settles the count, so the runner's
  // wait can end; errors are reported rather than thrown from the destructor.
  ~ReplySlot() {
    if (answered_) return;
    try {
      deliver({CommandReply::Outcome::Error, serialize_text_result(kUnansweredCallText)});
    } catch (...) {
      system::report_escaped_exception(std::current_exception());
    }
  }
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;

  // Reached through the Responder's sink, which forwards only the first reply, so deliver runs at
  // most once per slot.
  void deliver(CommandReply reply) {
    answered_ = true;
    output_.write(id_, reply.outcome == CommandReply::Outcome::Success, reply.json);
    secure_wipe(reply.json.data(), reply.json.capacity());
    pending_.settle();
  }

 private:
  std::string id_;
  ReplyOutput& output_;
  PendingCalls& pending_;
  bool answered_ = false;
};

// Only spaces, tabs and carriage returns count as blank, so an empty line ending in CRLF is
// skipped too.
bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

void pass_on(std::string_view line, ReplyOutput& output, PendingCalls& pending, const CommandServices& services,
             const std::shared_ptr<const ManagedState>& state) {
  // Parsing does not throw; malformed JSON yields a discarded value that fails the is_object check
  // below.
  json request = json::parse(line.begin(), line.end(), nullptr, false);
  // The id is echoed back as its own JSON text. For example, 7 echoes 7 and "a" echoes "a" with
  // its quotes, while a missing id or an unparseable request echoes null.
  std::string id = "null";
  if (request.is_object()) {
    if (const auto found = request.find("id"); found != request.end()) {
      // Invalid UTF-8 in the id is replaced instead of throwing while it is dumped.
      id = found->dump(-1, ' ', false, json::error_handler_t::replace);
    }
  }
  const auto command = request.is_object() ? request.find("command") : request.end();
  if (!request.is_object() || command == request.end() || !command->is_string()) {
    // The request's strings are wiped even when the request is rejected.
    wipe_json_strings(request);
    output.write(id, false, serialize_text_result(kMalformedRequestText));
    return;
  }

  // After the reset, only the responder's sink owns the slot, so the slot is destroyed, answering
  // if nothing did, once every holder of the responder lets go.
  auto slot = std::make_shared<ReplySlot>(id, output, pending);
  auto responder = std::make_shared<Responder>([slot](CommandReply reply) { slot->deliver(std::move(reply)); });
  slot.reset();  // the responder's sink holds it now

  CommandCall call;
  // The command name is moved out of the parsed request before the request's remaining strings are
  // wiped.
  call.name = std::move(command->get_ref<std::string&>());
  if (const auto arguments = request.find("args"); arguments != request.end()) call.arguments = std::move(*arguments);
  call.responder = responder;
  call.state = state;
  wipe_json_strings(request);

  // The name is copied because the call itself is moved into the router.
  const std::string name = call.name;
  // An unknown name is answered through the same responder, so its slot still writes a line and
  // settles.
  if (!command_router(std::move(call), services)) responder->fail_with_text(command_not_found_text(name));
}

}  // namespace

// Lines are handled in order until end of input; waiting for all pending calls before returning
// keeps the stack-owned output and count alive for every slot that still refers to them.
void run_command_lines(int input, const LineWriter& write_line, const CommandServices& services,
                       std::shared_ptr<const ManagedState> state) {
  PendingCalls pending;
  ReplyOutput output(write_line);
  LineReader reader(input);
  while (const auto line = reader.next()) {
    if (!is_blank(*line)) pass_on(*line, output, pending, services, state);
  }
  pending.wait_for_all();
}

}  // namespace tessal::commands
