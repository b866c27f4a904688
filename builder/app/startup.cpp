#include "builder/app/startup.h"

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "builder/app/program_search.h"
#include "builder/app/work_layout.h"

namespace libravo {
namespace {

// A detached script is re-parented; it has ended once it is gone or a zombie
// waiting for a parent that does not reap.
bool ProcessRunning(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.read(512);
  const int close = line.lastIndexOf(')');
  return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

}  // namespace

QString RuntimeDirectory() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
}

SingleInstance::SingleInstance(const QString& directory)
    : m_lock(std::make_unique<QLockFile>(directory + QLatin1Char('/') + QLatin1String(kInstanceName) +
                                         QStringLiteral(".lock"))) {
  m_lock->setStaleLockTime(0);  // a lock left by a crashed instance is taken over via its pid
  m_first = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

StartupScriptRun RunStartupScript(const std::string& programDir, const std::string& workDir,
                                  int pollMs) {
  StartupScriptRun run;
  struct stat st {};
  if (::stat((WithSlash(workDir) + kCdInfoFileName).c_str(), &st) == 0) return run;
  const auto script = FindProgram(kStartupScriptName, programDir, workDir, false);
  if (!script) return run;
  QProcess process;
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
    if (!ProcessRunning(pid)) {
      run.finished = true;
      return run;
    }
    QThread::msleep(static_cast<unsigned long>(pollMs));
    ++run.waits;
  }
  run.finished = !ProcessRunning(pid);
  return run;
}

RefreshChannel::RefreshChannel(const QString& serverName, std::function<void()> onRefresh)
    : m_server(std::make_unique<QLocalServer>()), m_onRefresh(std::move(onRefresh)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(serverName)) {
    // A socket left by a crashed instance; the single-instance lock is ours.
    QLocalServer::removeServer(serverName);
    m_server->listen(serverName);
  }
  connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
  if (!socket.waitForConnected(2000)) return false;
  socket.write("refresh\n");
  socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return true;
}

CommandLineAction ParseCommandLine(const QStringList& arguments) {
  if (arguments.size() <= 1) return CommandLineAction::Run;
  if (arguments.size() == 2 && arguments[1] == QLatin1String("--refresh")) return CommandLineAction::Refresh;
  return CommandLineAction::Usage;
}

}  // namespace libravo
