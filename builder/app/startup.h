// What runs around the sheet at start-up: the single-instance lock, the
// start-up script cd.sh, the refresh channel and the command line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

namespace libravo {

inline constexpr const char* kInstanceName = "Unique_8487B3D3-4623-4551-8ACA-EDE405FDA836";
inline constexpr const char* kRefreshChannelName = "APPBAR_da725800-71f1-11d4-8437-00c04f9d75f4";
inline constexpr int kStartupScriptWaits = 8;

// The per-user directory holding the lock and the refresh channel.
QString RuntimeDirectory();

// Held for the life of the first instance; a second one fails to acquire it.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& directory = RuntimeDirectory());
  ~SingleInstance();
  bool IsFirstInstance() const { return m_first; }

 private:
  std::unique_ptr<QLockFile> m_lock;
  bool m_first = false;
};

struct StartupScriptRun {
  bool started = false;
  bool finished = false;  // ended within the waits
  int waits = 0;          // waits that timed out
};

// Runs cd.sh (found in M, then W, then PATH) through /bin/sh in W when
// W/cdinfo.txt is missing, and waits at most kStartupScriptWaits steps of
// `pollMs`; a script still running then is left running.
StartupScriptRun RunStartupScript(const std::string& programDir, const std::string& workDir,
                                  int pollMs = 500);

// Receives refresh requests: any connection or message fires `onRefresh`.
class RefreshChannel : public QObject {
  Q_OBJECT
 public:
  RefreshChannel(const QString& serverName, std::function<void()> onRefresh);
  ~RefreshChannel() override;
  bool IsListening() const;

 private:
  std::unique_ptr<QLocalServer> m_server;
  std::function<void()> m_onRefresh;
};

// The channel's full name (a socket in the runtime directory).
QString RefreshChannelPath(const QString& directory = RuntimeDirectory());
// Sends one refresh request; false when no builder is listening.
bool SendRefresh(const QString& serverName);

enum class CommandLineAction { Run, Refresh, Usage };
CommandLineAction ParseCommandLine(const QStringList& arguments);
inline constexpr const char* kUsageText =
    "usage: libravo            start the book-CD builder in the current directory\n"
    "       libravo --refresh  make the running builder re-read the visible group\n"
    "       libravo --help     show this text\n"
    "       libravo --version  show the version\n";

}  // namespace libravo
