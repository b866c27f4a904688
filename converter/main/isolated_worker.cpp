#include "converter/main/isolated_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "converter/main/command_arguments.h"
#include "converter/main/interruption.h"
#include "converter/main/worker_protocol.h"
#include "converter/ocr/ocr_arguments.h"
#include "platform/files/write_all.h"

extern char** environ;

namespace scrivo {
namespace {

using Clock = std::chrono::steady_clock;

std::string ThisProgram() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/proc/self/exe");
}

std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Each reply goes after its length (u64, little-endian).
constexpr std::size_t kReplyLengthBytes = 8;
// The reply's fields besides the text (format, error, warnings, metadata,
// numbers) stay far below this; a larger length is a broken worker.
constexpr std::uint64_t kMaxReplyOverhead = std::uint64_t{64} << 20;

std::string ReplyLength(std::uint64_t n) {
  std::string out(kReplyLengthBytes, '\0');
  for (std::size_t i = 0; i < kReplyLengthBytes; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return out;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

IsolatedWorker::IsolatedWorker(IsolationSettings settings) : settings_(std::move(settings)) {
  if (settings_.program.empty()) settings_.program = ThisProgram();
  // A worker that dies makes writes to its pipe fail with EPIPE instead of
  // ending this process.
  ::signal(SIGPIPE, SIG_IGN);
}

IsolatedWorker::~IsolatedWorker() { Stop(); }

bool IsolatedWorker::Start(std::string& why) {
  int requests[2], replies[2];
  if (::pipe2(requests, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (::pipe2(replies, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    ::close(requests[0]);
    ::close(requests[1]);
    return false;
  }
  const std::string memory = "--max-memory=" + std::to_string(settings_.maxMemoryMb);
  std::vector<std::string> words = {settings_.program, kWorkerModeArgument, memory};
  if (settings_.rawPdfOrder) words.push_back("--raw");
  if (!settings_.readEmbedded) words.push_back("--no-embedded");
  // The worker's OCR ends within the document's time limit, so that the pages
  // read so far come back before the worker is stopped.
  words.push_back("--timeout=" + std::to_string(settings_.timeoutSeconds));
  for (std::string& word : ocr::OcrArguments(settings_.ocr)) words.push_back(std::move(word));
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, requests[0], 0);
  posix_spawn_file_actions_adddup2(&actions, replies[1], 1);
  // This process takes its signals in a thread of their own (interruption.h):
  // a worker starts with none blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int rc = 0;
  interruption::StartChild([&] {
    rc = ::posix_spawn(&pid, settings_.program.c_str(), &actions, &attributes, argv.data(), environ);
    return rc == 0 ? pid : -1;
  });
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(requests[0]);
  ::close(replies[1]);
  if (rc != 0) {
    why = std::strerror(rc);
    ::close(requests[1]);
    ::close(replies[0]);
    return false;
  }
  pid_ = pid;
  toWorker_ = requests[1];
  fromWorker_ = replies[0];
  return true;
}

void IsolatedWorker::Stop() {
  CloseFd(toWorker_);
  CloseFd(fromWorker_);
  if (pid_ < 0) return;
  interruption::ForgetChild(pid_);
  // An idle worker ends when its requests pipe closes; one that does not is killed.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string IsolatedWorker::EndReason(bool timedOut) {
  CloseFd(toWorker_);
  CloseFd(fromWorker_);
  interruption::ForgetChild(pid_);
  if (timedOut) ::kill(pid_, SIGKILL);
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  pid_ = -1;
  if (timedOut) return "timed out after " + std::to_string(settings_.timeoutSeconds) + " s";
  if (got > 0 && WIFSIGNALED(status)) return "crashed: signal " + std::to_string(WTERMSIG(status));
  if (got > 0 && WIFEXITED(status)) return "crashed: exit status " + std::to_string(WEXITSTATUS(status));
  return "crashed";
}

PreparedText IsolatedWorker::Convert(const std::string& path, OutputMode mode) {
  const auto start = Clock::now();
  auto failed = [&](std::string why) {
    PreparedText prepared;
    prepared.error = std::move(why);
    prepared.inputBytes = FileSize(path);
    prepared.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return prepared;
  };
  const std::string request = EncodeRequest({mode, path});
  // A worker can have died while idle (killed from outside): one fresh start.
  bool sent = false;
  for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
    std::string why;
    if (pid_ < 0 && !Start(why)) return failed("cannot start a worker: " + why);
    sent = platform::WriteAll(toWorker_, request);
    if (!sent) EndReason(false);
  }
  if (!sent) return failed("cannot reach a worker");

  const bool limited = settings_.timeoutSeconds > 0;
  const auto deadline = start + std::chrono::seconds(settings_.timeoutSeconds);
  // Reads exactly `n` bytes before the deadline: 0 done, 1 timed out, -1 the
  // worker ended or broke the pipe.
  auto readExactly = [&](char* data, std::size_t n) {
    while (n > 0) {
      int wait = -1;
      if (limited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 1;
        wait = static_cast<int>(std::min<long long>(left, INT_MAX));
      }
      pollfd p{fromWorker_, POLLIN, 0};
      const int ready = ::poll(&p, 1, wait);
      if (ready < 0 && errno != EINTR) return -1;
      if (ready <= 0) continue;  // interrupted, or the deadline check above ends it
      const ssize_t got = ::read(fromWorker_, data, n);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return -1;
      data += got;
      n -= static_cast<std::size_t>(got);
    }
    return 0;
  };
  // The reply's length comes first, so that it is read into a buffer of its
  // size: no growing copies of a large text in this process.
  char head[kReplyLengthBytes];
  int state = readExactly(head, sizeof head);
  if (state != 0) return failed(EndReason(state == 1));
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < sizeof head; ++i) length |= std::uint64_t{static_cast<unsigned char>(head[i])} << (8 * i);
  if (length > kMaxReplyBytes + kMaxReplyOverhead) {
    EndReason(true);
    return failed("crashed: malformed reply");
  }
  std::string reply(static_cast<std::size_t>(length), '\0');
  state = readExactly(reply.data(), reply.size());
  if (state != 0) return failed(EndReason(state == 1));
  bool malformed = false;
  std::optional<PreparedText> prepared = DecodeReply(reply, malformed);
  reply = {};
  if (!prepared) {
    EndReason(true);
    return failed("crashed: malformed reply");
  }
  prepared->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  prepared->mode = mode;
  for (PreparedText& member : prepared->members) member.mode = mode;
  // A worker that ran out of memory may be left in any state: replace it.
  if (!prepared->converted && prepared->error == kOutOfMemory) Stop();
  return std::move(*prepared);
}

namespace {

bool ReadExactly(int fd, char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t r = ::read(fd, data, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    data += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void LimitMemory(int megabytes) {
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizers reserve terabytes of address space up front, so their
  // builds run without the limit.
  if (megabytes <= 0) return;
  const rlim_t bytes = static_cast<rlim_t>(megabytes) << 20;
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
#else
  (void)megabytes;
#endif
}

}  // namespace

int RunWorker(const std::vector<std::string>& args) {
  RunSettings settings = ReadRunSettings(args);
  if (settings.timeoutSeconds > 0) settings.ocr.documentSeconds = std::max(1, settings.timeoutSeconds * 9 / 10);
  LimitMemory(settings.maxMemoryMb);
  // Replies get a descriptor of their own; anything else written to standard
  // output goes to standard error, never into the reply stream.
  const int replies = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (replies < 0) return 1;
  ::dup2(2, 1);
  for (;;) {
    char head[5];
    if (!ReadExactly(0, head, sizeof head)) return 0;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= std::uint32_t{static_cast<unsigned char>(head[1 + i])} << (8 * i);
    std::string frame(head, sizeof head);
    frame.resize(sizeof head + length);
    if (!ReadExactly(0, frame.data() + sizeof head, length)) return 1;
    std::size_t used = 0;
    const std::optional<WorkerRequest> request = DecodeRequest(frame, used);
    if (!request) return 1;
    PreparedText prepared = PrepareText(request->path, request->mode, settings.rawPdfOrder, settings.ocr,
                                        settings.readEmbedded);
    std::string reply = EncodeReply(prepared);
    if (!platform::WriteAll(replies, ReplyLength(reply.size())) || !platform::WriteAll(replies, reply)) return 1;
    if (!prepared.converted && prepared.error == kOutOfMemory) return 0;
  }
}

}  // namespace scrivo
