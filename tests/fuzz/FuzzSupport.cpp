/*
 * Builds the one sandbox every fuzz target runs in, plus the helpers they share. The first call of
 * Sandbox() makes a temporary folder and starts a shell that removes it after this process ends.
 * It then points the root, data, runtime and home variables into that folder, refuses port I/O
 * with seccomp, and limits writes with Landlock. ClearSandbox empties the folder between inputs,
 * Parts splits an input at NUL bytes, and Check and CheckNoInfNan abort with a message. TFakeLine
 * stands in for the serial line and the tick clock; its clock moves only when a read times out or
 * a sleep is asked for.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#ifdef __x86_64__
#include <linux/audit.h>
#endif

// Handed to posix_spawn, so the remover gets the environment as it stands before MakeSandbox
// changes it.
extern char** environ;

// What the font library allocates for the window's targets and never frees
// is none of the inputs' doing (the window's targets keep their application).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The subfolders ClearSandbox recreates, one for each variable MakeSandbox points into the
// sandbox.
const char* const kFolders[] = {"root", "data", "run", "home"};

// Splits a colon-separated list and drops empty entries: "a::b:" gives {"a", "b"}; the `<=` reads
// the piece after the last colon.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t colon = list.find(':', start);
    const std::size_t end = colon == std::string::npos ? list.size() : colon;
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The process writes nothing but below `folders` (and to /dev/null): false
// when the kernel has no Landlock.
bool RestrictWrites(const std::vector<std::string>& folders) {
  // The version query returns the Landlock ABI; a negative result or 0 means the kernel offers
  // none.
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  uint64_t handled = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                     LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                     LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                     LANDLOCK_ACCESS_FS_MAKE_SYM;
  // /dev/null gets only file writes (and truncation where known), not the folder rights.
  uint64_t fileRights = LANDLOCK_ACCESS_FS_WRITE_FILE;
#ifdef LANDLOCK_ACCESS_FS_REFER
  // Rights are added only for ABIs that know them, since a ruleset naming an unknown right is
  // refused.
  if (abi >= 2) handled |= LANDLOCK_ACCESS_FS_REFER;
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
  if (abi >= 3) {
    handled |= LANDLOCK_ACCESS_FS_TRUNCATE;
    fileRights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  }
#endif
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = handled;
  const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return false;
  // A path that cannot be opened just gets no rule, so a missing extra folder stays unwritable
  // without failing.
  const auto allow = [&](const std::string& path, uint64_t rights) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return;
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = rights;
    beneath.parent_fd = fd;
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
    ::close(fd);
  };
  for (const std::string& folder : folders) allow(folder, handled);
  allow("/dev/null", fileRights);
  // No-new-privileges must be set before restrict_self for an unprivileged process; the
  // short-circuit skips the restriction when it fails.
  const bool restricted = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(ruleset);
  return restricted;
}

// ioperm and iopl fail with EPERM: whatever an input makes of the board
// port interface, no byte reaches real hardware.
void RefusePortIo() {
#ifdef __x86_64__
  // A call from another architecture is allowed; otherwise ioperm jumps two and iopl one, to the
  // EPERM return, and every other call is allowed.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioperm, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_iopl, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without this filter the run aborts, whatever the Landlock settings.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::fprintf(stderr, "fuzz: cannot refuse port I/O\n");
    std::abort();
  }
#endif
}

// The sandbox may not remove its own folder (that needs write access to the
// folder that holds it), so a process started before the sandbox closes
// removes it once this process has ended, however it ended: it waits for the
// end of a pipe that only this process holds open.
void RemoveWhenEnded(const std::string& dir) {
  // O_CLOEXEC keeps the write end out of every program exec'd later, so only this process holds it
  // open.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The shell's stdin is the read end; `read` returns only at end of file, when the write end
  // closes with this process.
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A session of its own: a Ctrl+C that ends the fuzzer leaves it to its work.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  // The folder goes in as $0, so the shell never parses the path as script text.
  char sh[] = "sh", c[] = "-c", script[] = "read -r _; rm -rf -- \"$0\"";
  std::string folder = dir;
  char* argv[] = {sh, c, script, folder.data(), nullptr};
  pid_t pid = 0;
  // A failed spawn is only reported; the folder then stays after the run.
  if (::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ) != 0) std::perror("fuzz: the sandbox's remover");
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The write end stays open, unseen by any other child, until the process ends.
  ::close(ends[0]);
}

std::string MakeSandbox() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string tmpl = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/qen-fuzz-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("fuzz: mkdtemp");
    std::abort();
  }
  const std::string dir = tmpl;
  // The remover is spawned before seccomp and Landlock take hold, so neither limit applies to it.
  RemoveWhenEnded(dir);
  ::setenv("QEN_ROOT", (dir + "/root").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
  ::setenv("HOME", (dir + "/home").c_str(), 1);
  // Relative paths the targets use land inside the sandbox.
  fs::current_path(dir);
  RefusePortIo();
  std::vector<std::string> writable = {dir};
  // QEN_FUZZ_WRITABLE adds colon-separated folders the process may also write.
  if (const char* extra = std::getenv("QEN_FUZZ_WRITABLE")) {
    for (const std::string& folder : Split(extra)) writable.push_back(folder);
  }
  // Without Landlock the run aborts unless QEN_FUZZ_UNSANDBOXED is exactly "1".
  if (!RestrictWrites(writable)) {
    const char* unsandboxed = std::getenv("QEN_FUZZ_UNSANDBOXED");
    if (unsandboxed == nullptr || std::string(unsandboxed) != "1") {
      std::fprintf(stderr, "fuzz: this kernel offers no Landlock; set QEN_FUZZ_UNSANDBOXED=1 to run without it\n");
      std::abort();
    }
  }
  return dir;
}

}  // namespace

const std::string& Sandbox() {
  // A function-local static: the sandbox is built once, on the first call from any target.
  static const std::string dir = MakeSandbox();
  return dir;
}

void ClearSandbox() {
  const std::string& dir = Sandbox();
  std::error_code ec;
  // Errors are ignored; the four folders are removed too and recreated below.
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  for (const char* sub : kFolders) fs::create_directories(dir + "/" + sub, ec);
  fs::current_path(dir, ec);
}

void EnsureApplication() {
  // Any existing application is kept, so once EnsureWidgets has run, its QApplication serves here
  // as well.
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "qen-fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

void EnsureWidgets() {
  if (QCoreApplication::instance() != nullptr) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "qen-fuzz";
  static char* argv[] = {name, nullptr};
  // Never deleted, so the widget application lives until the process ends.
  static QApplication* const app = new QApplication(argc, argv);
  (void)app;
}

// Delivers posted events without a running event loop.
void DrainEvents() { QCoreApplication::sendPostedEvents(); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

// One entry as a tree holds it.
std::string EntryOf(const fs::directory_entry& entry) {
  std::error_code ec;
  // Links are checked first, so a link is recorded by its target and never followed.
  if (entry.is_symlink(ec)) return kLinkEntry + fs::read_symlink(entry.path(), ec).string();
  if (entry.is_regular_file(ec)) return kFileEntry + ReadAll(entry.path().string());
  return std::string(1, kOtherEntry);
}

}  // namespace

TTree Tree(const std::string& folder) {
  TTree tree;
  std::error_code ec;
  // On an iteration error the walk stops and returns what it has gathered.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    tree[it->path().string()] = EntryOf(*it);
  return tree;
}

TTree OutsideRoot() {
  // Every entry beside the root too, files and links as well as folders.
  TTree outside;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Sandbox())) {
    if (entry.path().filename() == "root") continue;
    outside[entry.path().string()] = EntryOf(entry);
    // Only real folders are descended; a link to a folder stays one entry.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) outside.merge(Tree(entry.path().string()));
  }
  return outside;
}

// Always returns `count` parts: the last takes the rest, NULs included, and missing ones are
// empty; "a\0b\0c\0d" with count 3 gives "a", "b", "c\0d".
std::vector<std::string> Parts(const uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> parts(count);
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (std::size_t i = 0; i < count && start <= in.size(); ++i) {
    const std::size_t nul = i + 1 < count ? in.find('\0', start) : std::string_view::npos;
    const std::size_t end = nul == std::string_view::npos ? in.size() : nul;
    parts[i] = std::string(in.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property broken: %s\n", what);
  std::abort();
}

void CheckNoInfNan(std::string_view text, const char* what) {
  for (const char* word : {"INF", "NAN", "inf", "nan"}) {
    const std::size_t at = text.find(word);
    if (at == std::string_view::npos) continue;
    // Shows up to 120 characters from 60 before the match: a match at 100 shows from 40.
    const std::size_t from = at < 60 ? 0 : at - 60;
    std::fprintf(stderr, "fuzz: \"%s\" in: ...%.*s...\n", word, static_cast<int>(std::min<std::size_t>(120, text.size() - from)),
                 text.data() + from);
    Check(false, what);
  }
}

TFakeLine::TFakeLine() { Install(); }

void TFakeLine::Install() {
  platform::SetSerialStandIn(this);
  platform::SetTickSource(this);
}

TFakeLine::~TFakeLine() {
  platform::SetSerialStandIn(nullptr);
  platform::SetTickSource(nullptr);
}

// Installs itself again, since another TFakeLine's destructor clears both hooks; the elapsed time
// carries on across inputs.
void TFakeLine::Play(std::string_view bytes) {
  Install();
  bytes_ = bytes;
  pos_ = 0;
}

bool TFakeLine::Open(const std::string&, int) { return true; }
bool TFakeLine::Write(uint8_t) { return true; }

// A scripted byte comes at once without moving the clock; past the script, -1 comes back and the
// clock moves by the timeout, so waits end without real sleeping.
int TFakeLine::Read(int timeoutMs) {
  if (pos_ < bytes_.size()) return static_cast<uint8_t>(bytes_[pos_++]);
  elapsed_ += std::chrono::milliseconds(timeoutMs);
  return -1;
}

// The clock is the epoch plus every timeout and sleep so far.
platform::TickClock::time_point TFakeLine::Now() { return platform::TickClock::time_point{} + elapsed_; }

void TFakeLine::Sleep(std::chrono::milliseconds span) { elapsed_ += span; }

}  // namespace fuzz
