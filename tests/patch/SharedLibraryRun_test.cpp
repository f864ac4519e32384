// The shared library as a host loads it (dlopen, the export by name): runs
// that share a package, by thread and by process, and links in the
// replacement folder.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "patch/PatchOutcome.h"
#include "patch/PatchRun.h"
#include "tests/patch/FaultScenario.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

typedef void (*ExportFunction)(const char*, const char*, const char*, const char*,
                               void (*)(uint32_t, uint32_t));

// libvemtra.so of this build, loaded once.
ExportFunction LoadExport() {
  static ExportFunction function = [] {
    const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
    if (buildDir == nullptr) return ExportFunction{nullptr};
    void* library =
        dlopen((std::string(buildDir) + "/libvemtra.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return ExportFunction{nullptr};
    return reinterpret_cast<ExportFunction>(dlsym(library, "vemtra_function_12_win32_A"));
  }();
  return function;
}

// Standard output of the process goes to a file while the object lives.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) {
    fflush(stdout);
    saved_ = dup(1);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    dup2(fd, 1);
    close(fd);
  }
  ~StdoutToFile() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class SharedLibraryRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("VEMTRA_BUILD_DIR") == nullptr) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    patch_ = LoadExport();
    ASSERT_NE(nullptr, patch_) << "libvemtra.so does not load: " << dlerror();
  }

  void Call(const FaultScenario& s) {
    patch_(s.source().c_str(), s.replacementDir().c_str(), s.output().c_str(),
           s.dictionary().c_str(), nullptr);
  }

  // Two runs on one package, whatever started them: the package is patched
  // by one, the other says another run is at work, and the inputs are gone.
  void ExpectOneRunPatched(const FaultScenario& s, const std::string& printed) {
    EXPECT_EQ(s.newPackage(), s.SourceBytes());
    EXPECT_EQ(1u, CountOf(printed, PatchOutcomeMessage(PatchOutcome::kRunInProgress)));
    EXPECT_EQ(1u, CountOf(printed, kFatalPrefix));
    EXPECT_TRUE(s.InputsConsumed());
    EXPECT_FALSE(FileExists(s.output()));
  }

  ExportFunction patch_ = nullptr;
  ScopedTempDir tmp_;
};

// The second run starts while the first is anywhere in its rebuild or its
// closing second of waiting.
constexpr int kDelaysMs[] = {0, 2, 20, 300};

TEST_F(SharedLibraryRunTest, TwinThreadsOnOnePackage) {
  FaultScenario scenario(FaultScenario::Size::kLarge);
  for (const int delay : kDelaysMs) {
    SCOPED_TRACE(delay);
    scenario.Reset();
    const std::string printed = tmp_.File("threads.out");
    {
      StdoutToFile redirect(printed);
      std::thread first([&] { Call(scenario); });
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      std::thread second([&] { Call(scenario); });
      first.join();
      second.join();
    }
    ExpectOneRunPatched(scenario, ReadText(printed));
  }
}

TEST_F(SharedLibraryRunTest, TwinProcessesOnOnePackage) {
  FaultScenario scenario(FaultScenario::Size::kLarge);
  for (const int delay : kDelaysMs) {
    SCOPED_TRACE(delay);
    scenario.Reset();
    const std::string printed = tmp_.File("processes.out");
    pid_t children[2];
    {
      StdoutToFile redirect(printed);
      for (int i = 0; i < 2; ++i) {
        if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
          Call(scenario);
          fflush(stdout);
          _exit(0);
        }
      }
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(child, waitpid(child, &status, 0));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectOneRunPatched(scenario, ReadText(printed));
  }
}

// Two packages given one output path: a run that finds another run's
// output, and the package of another run, leaves both alone. The second
// run is made while the first, in this process, has its output complete.
struct SecondRun {
  ExportFunction patch;
  std::string package;
  std::string output;
  std::string printed;
};

void RunSecond(void* context, const char*) {
  const SecondRun* second = static_cast<const SecondRun*>(context);
  StdoutToFile redirect(second->printed);
  second->patch(second->package.c_str(), "", second->output.c_str(), "", nullptr);
}

TEST_F(SharedLibraryRunTest, RunsLeaveAnOutputOrPackageAnotherRunHolds) {
  FaultScenario scenario(FaultScenario::Size::kSmall);
  const std::string otherPackage = tmp_.File("other_pc_rpkg");
  WriteBytes(otherPackage, scenario.oldPackage());
  SecondRun sameOutput{patch_, otherPackage, scenario.output(), tmp_.File("same-output.out")};
  SecondRun samePackage{patch_, scenario.source(), tmp_.File("other.tmp"),
                        tmp_.File("same-package.out")};
  for (SecondRun* second : {&sameOutput, &samePackage}) {
    scenario.Reset();
    WriteBytes(otherPackage, scenario.oldPackage());
    PatchOutcome outcome;
    {
      StdoutToFile redirect(tmp_.File("first.out"));
      outcome = PatchRun(scenario.source().c_str(), scenario.replacementDir().c_str(),
                         scenario.output().c_str(), scenario.dictionary().c_str(), nullptr,
                         RunSecond, second);
    }
    ASSERT_EQ(PatchOutcome::kPatched, outcome);

    EXPECT_EQ(scenario.newPackage(), scenario.SourceBytes());
    EXPECT_EQ(scenario.oldPackage(), ReadBytes(otherPackage));
    EXPECT_EQ(std::string(PatchOutcomeMessage(PatchOutcome::kRunInProgress)),
              ReadText(second->printed));
    EXPECT_FALSE(FileExists(scenario.output()));
    EXPECT_FALSE(FileExists(tmp_.File("other.tmp")));
  }
}

// A replacement file that is a link into a mod manager's store, an unused
// link to a file, links to a directory outside and to the package's own
// folder: the package is patched through the link, every link itself goes
// with the folder, and nothing they lead to is touched.
TEST_F(SharedLibraryRunTest, LinksInTheReplacementFolderLeadNowhereDeleted) {
  FaultScenario scenario(FaultScenario::Size::kSmall);
  const std::string& dir = scenario.replacementDir();
  const std::string store = scenario.spareDir() + "/store";
  MakeDirectory(store);
  MakeDirectory(store + "/deeper");
  const Bytes mod = B("replacement from the store");
  WriteBytes(store + "/mod0", mod);
  WriteBytes(store + "/unused", B("not a replacement"));
  WriteBytes(store + "/deeper/kept", B("kept"));
  ASSERT_EQ(0, unlink((dir + "/No.00000000").c_str()));
  MakeSymlink(store + "/mod0", dir + "/No.00000000");
  MakeSymlink(store + "/unused", dir + "/notes.txt");
  MakeSymlink(store, dir + "/store-link");
  MakeDirectory(dir + "/nested");
  MakeSymlink(scenario.source().substr(0, scenario.source().rfind('/')), dir + "/nested/game-link");
  const TreeSnapshot storeBefore = SnapshotTree(store);

  {
    StdoutToFile redirect(tmp_.File("links.out"));
    Call(scenario);
  }

  const ReadPackage rebuilt = ReadPackageBytes(scenario.SourceBytes());
  ASSERT_TRUE(rebuilt.ok);
  EXPECT_EQ(mod, rebuilt.subFiles[0]);
  EXPECT_FALSE(FileExists(dir));
  EXPECT_EQ(storeBefore, SnapshotTree(store));
  EXPECT_FALSE(FileExists(scenario.output()));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
