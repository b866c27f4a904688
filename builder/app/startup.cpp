/*
 * Handles the builder's start-up around the window. It provides a private runtime folder, a lock
 * file that lets only the first start proceed, and a file naming the running instance's working
 * folder. It also runs the start-up script detached with a bounded wait, and opens a local socket
 * through which a second invocation asks the running builder to refresh.
 */
#include "builder/app/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include "builder/app/program_search.h"
#include "builder/app/work_layout.h"
#include "platform/files/safe_files.h"

namespace libravo {
namespace {

// A detached script is re-parented; it has ended once it is gone or a zombie
// waiting for a parent that does not reap.
bool ProcessRunning(qint64 pid) {
  // Signal 0 only probes: it fails when the process is gone or is not ours to signal.
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.read(512);
  const int close = line.lastIndexOf(')');
  // The state letter follows the last ')', because the command name may itself contain ')' or
  // spaces: "12 (a) b) Z" reads Z, a zombie, which counts as ended. An unreadable or short line
  // counts as running.
  return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

}  // namespace

QString RuntimeDirectory(std::string* why) {
  std::string reason;
  const QString dir = [&reason]() -> QString {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat rt {};
    // XDG_RUNTIME_DIR is used only when it is absolute and names an existing folder.
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &rt) == 0 && S_ISDIR(rt.st_mode))
      return QFile::decodeName(runtime);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      reason = "HOME is not set to a folder";
      return {};
    }
    const std::string cache = std::string(home) + "/.cache";
    const std::string own = cache + "/libravo";
    ::mkdir(cache.c_str(), 0700);
    ::mkdir(own.c_str(), 0700);
    // Checked on the folder itself, opened without following a link.
    const int fd = ::open(own.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    // Group or other bits are cleared: mode 0755 gives 0755 & 077 = 055, so the folder is set back
    // to 0700.
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) {
      reason = own + " is not a folder of this user's alone; remove it and start again";
      return {};
    }
    return QFile::decodeName(QByteArray::fromStdString(own));
  }();
  // On success the reason stays empty.
  if (why != nullptr) *why = reason;
  return dir;
}

namespace {

std::string InstanceFolderFile(const QString& directory) {
  return QFile::encodeName(directory).toStdString() + "/" + kInstanceName + ".folder";
}

}  // namespace

void RecordInstanceFolder(const QString& directory, const std::string& workDir) {
  platform::ReplaceFileContents(InstanceFolderFile(directory), workDir);
}

std::string RunningInstanceFolder(const QString& directory) {
  // Reads up to 1u << 16 = 65536 bytes; a missing, oversized or non-regular file gives an empty
  // string.
  return platform::ReadRegularFile(InstanceFolderFile(directory), 1u << 16).value_or(std::string());
}

SingleInstance::SingleInstance(const QString& directory)
    : m_lock(std::make_unique<QLockFile>(directory + QLatin1Char('/') + QLatin1String(kInstanceName) +
                                         QStringLiteral(".lock"))) {
  m_lock->setStaleLockTime(0);  // a lock left by a crashed instance is taken over via its pid
  // A timeout of 0 tries once and never waits for the other holder.
  m_first = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::HeldByAnother() const {
  // Only LockFailedError counts as another holder; other lock errors do not.
  return !m_first && m_lock->error() == QLockFile::LockFailedError;
}

StartupScriptRun RunStartupScript(const std::string& programDir, const std::string& workDir,
                                  int pollMs) {
  StartupScriptRun run;
  struct stat st {};
  // An existing info file in W, of any type, skips the script.
  if (::stat((WithSlash(workDir) + kCdInfoFileName).c_str(), &st) == 0) return run;
  const auto script = FindProgram(kStartupScriptName, programDir, false);
  if (!script) return run;
  QProcess process;
  // Run through /bin/sh, so the script needs no execute permission.
  process.setProgram(QStringLiteral("/bin/sh"));
  process.setArguments({QFile::decodeName(QByteArray::fromStdString(*script))});
  process.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(workDir)));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  // Detached, so that a script still running after the waits outlives them.
  if (!process.startDetached(&pid) || pid <= 0) return run;
  run.started = true;
  for (int i = 0; i < kStartupScriptWaits; ++i) {
    // Checked before each sleep: a script that ends during the second sleep is seen at the third
    // check, leaving waits at 2.
    if (!ProcessRunning(pid)) {
      run.finished = true;
      return run;
    }
    QThread::msleep(static_cast<unsigned long>(pollMs));
    ++run.waits;
  }
  // One last check after the final sleep.
  run.finished = !ProcessRunning(pid);
  return run;
}

RefreshChannel::RefreshChannel(const QString& serverName, std::function<void()> onRefresh)
    : m_server(std::make_unique<QLocalServer>()), m_onRefresh(std::move(onRefresh)) {
  // UserAccessOption limits connections to the same user.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(serverName)) {
    // A socket left by a crashed instance; the single-instance lock is ours.
    QLocalServer::removeServer(serverName);
    // If this second listen fails, IsListening() reports false and no refresh arrives.
    m_server->listen(serverName);
  }
  connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      // The message is never read: each connection triggers one refresh, and the socket deletes
      // itself once it is disconnected.
      socket->disconnectFromServer();
      if (m_onRefresh) m_onRefresh();
    }
  });
}

RefreshChannel::~RefreshChannel() = default;

bool RefreshChannel::IsListening() const { return m_server->isListening(); }

QString RefreshChannelPath(const QString& directory) {
  return directory + QLatin1Char('/') + QLatin1String(kRefreshChannelName);
}

bool SendRefresh(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  // Waits up to 2000 ms to connect; with no running builder the result is false.
  if (!socket.waitForConnected(2000)) return false;
  socket.write("refresh\n");
  socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return true;
}

CommandLineAction ParseCommandLine(const QStringList& arguments) {
  // arguments[0] is the program: [libravo] runs, [libravo, --refresh] refreshes, and anything
  // else, even --refresh followed by more words, prints the usage.
  if (arguments.size() <= 1) return CommandLineAction::Run;
  if (arguments.size() == 2 && arguments[1] == QLatin1String("--refresh")) return CommandLineAction::Refresh;
  return CommandLineAction::Usage;
}

}  // namespace libravo
