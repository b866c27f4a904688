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

// The per-user folder holding the lock and the refresh channel, one no other
// user can create or change: $XDG_RUNTIME_DIR when set (to a folder), else ~/.cache/libravo,
// created with mode 0700; an existing one must be a real folder (not a link)
// owned by the user, and its mode is narrowed to 0700. Empty when there is no
// such folder; `why` then says what is wrong.
QString RuntimeDirectory(std::string* why = nullptr);

// The working folder of the running builder, recorded beside the lock so that
// a second start can name it; empty when unknown.
void RecordInstanceFolder(const QString& directory, const std::string& workDir);
std::string RunningInstanceFolder(const QString& directory);

// Held for the life of the first instance; a second one fails to acquire it.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& directory = RuntimeDirectory());
  ~SingleInstance();
  bool IsFirstInstance() const { return m_first; }
  // Not first because another instance holds the lock (not because the lock
  // file could not be made at all).
  bool HeldByAnother() const;

 private:
  std::unique_ptr<QLockFile> m_lock;
  bool m_first = false;
};

struct StartupScriptRun {
  bool started = false;
  bool finished = false;  // ended within the waits
  int waits = 0;          // waits that timed out
};

// Runs cd.sh (found in M, then the installed shared folder, then PATH; never
// in W unless W is M) through /bin/sh in W when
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
