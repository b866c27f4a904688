// The libravo program itself, offscreen: a second start leaves the running
// builder's compiled books alone, and --refresh reaches the running builder.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <filesystem>

#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = SCRIVO_BINARY_DIR "/builder/libravo";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(runtime.path(), fs::perms::owner_all);
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().native()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    w.Write("cdinfo.txt", "");  // no start-up script run
  }
  void TearDown() override {
    if (first.state() != QProcess::NotRunning) {
      first.kill();
      first.waitForFinished(10000);
    }
  }
  void Configure(QProcess& p, const QStringList& args) const {
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(w.path().native()));
    p.setProgram(kProgram);
    p.setArguments(args);
  }
  int Run(const QStringList& args, QByteArray* errors = nullptr) const {
    QProcess p;
    Configure(p, args);
    p.start();
    if (!p.waitForFinished(60000)) return -1;
    if (errors != nullptr) *errors = p.readAllStandardError();
    return p.exitCode();
  }
  static bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 600; ++i) {
      if (ready()) return true;
      QThread::msleep(100);
    }
    return false;
  }

  testsupport::TempDir runtime, w;
  QProcessEnvironment env;
  QProcess first;
};

// Without XDG_RUNTIME_DIR the lock lives in ~/.cache/libravo; a folder there
// that is a link (another user's to control) keeps the builder from starting.
TEST_F(ProgramTest, LockFolderMustBeTheUsersAlone) {
  testsupport::TempDir home, shared;
  env.remove("XDG_RUNTIME_DIR");
  env.insert("HOME", QString::fromStdString(home.path().native()));
  fs::create_directories(home.path() / ".cache");
  fs::create_directory_symlink(shared.path(), home.path() / ".cache" / "libravo");
  QByteArray errors;
  EXPECT_EQ(Run({}, &errors), 1);
  EXPECT_TRUE(errors.contains(".cache/libravo is not a folder of this user's alone")) << errors.toStdString();
  EXPECT_TRUE(fs::is_empty(shared.path()));
  EXPECT_FALSE(fs::exists(w.path() / "GROUP1"));  // nothing was touched
}

TEST_F(ProgramTest, SecondStartAndRefresh) {
  EXPECT_EQ(Run({"--refresh"}), 1);  // nobody listening yet
  EXPECT_EQ(Run({"--bogus"}), 1);

  Configure(first, {});
  first.start();
  ASSERT_TRUE(first.waitForStarted(10000));
  const fs::path channel = runtime.path() / "APPBAR_da725800-71f1-11d4-8437-00c04f9d75f4";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(channel); }));
  EXPECT_TRUE(fs::is_directory(w.path() / "iso" / "GROUP8"));
  // The channel listens before the window's set-up copies the language file.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(w.path() / "iso" / "LANGUAGE"); }));

  w.Write("iso/GROUP1/START", "compiled");
  w.Write("Group1.txt", "list");
  // A second start says where the builder runs and fails.
  QByteArray errors;
  EXPECT_EQ(Run({}, &errors), 1);
  EXPECT_TRUE(errors.contains(QByteArray("libravo is already running in ") +
                              QByteArray::fromStdString(w.path().native())))
      << errors.toStdString();
  EXPECT_TRUE(fs::exists(w.path() / "iso" / "GROUP1" / "START"));
  EXPECT_TRUE(fs::exists(w.path() / "Group1.txt"));
  EXPECT_EQ(first.state(), QProcess::Running);

  EXPECT_EQ(Run({"--refresh"}), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
