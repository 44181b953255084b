// The close filter: a seccomp program, written by libseccomp, that makes
// close(1) fail.

#include "close_filter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <linux/elf-em.h> // the EM_* numbers, which <seccomp.h> defines again from here
#include <linux/filter.h>
#include <linux/prctl.h>
#include <linux/seccomp.h>
// POSIX's and GNU's names that C++'s <csignal>, <cstdlib> and <cstring>
// need not declare: SIGSYS; the W* macros, which glibc's <stdlib.h>
// defines before <sys/wait.h> can; sigabbrev_np.
// NOLINTBEGIN(modernize-deprecated-headers)
#include <signal.h>
#include <stdlib.h>
#include <string.h>
// NOLINTEND(modernize-deprecated-headers)
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The build defines WORDLIST_NO_SECCOMP where setup found no libseccomp;
// the analysers, which read this file without the build's flags, take the
// libseccomp code wherever its header is.
#if !defined(WORDLIST_NO_SECCOMP) && __has_include(<seccomp.h>)
#define WORDLIST_USE_SECCOMP 1
#include <seccomp.h>
#endif

#ifdef WORDLIST_USE_SECCOMP

namespace {

// An ABI as an ELF header marks it, with libseccomp's name for it. The
// names this libseccomp does not know are asked all the same, so that a
// later one that knows one covers it; arm-oabi is this file's own.
struct ElfAbi {
    unsigned machine;
    unsigned char elfClass;
    unsigned char byteOrder;
    std::uint32_t flagsMask; // the flags that tell this ABI from another
    std::uint32_t flags;     // of the same machine, class and byte order
    const char *name;
};

// The header tells apart every ABI libseccomp knows: x32 from x86-64 by
// its class, MIPS n32 from o32 by EF_MIPS_ABI2, ARM's EABI from the old
// ABI (other system call numbers) by the EABI version. What it cannot tell
// is a program that makes its calls through another ABI than its header's
// (int $0x80 in an x86-64 program), or one that runs another program.
constexpr ElfAbi kElfAbis[] = {
    {EM_X86_64, ELFCLASS64, ELFDATA2LSB, 0, 0, "x86_64"},
    {EM_X86_64, ELFCLASS32, ELFDATA2LSB, 0, 0, "x32"},
    {EM_386, ELFCLASS32, ELFDATA2LSB, 0, 0, "x86"},
    {EM_AARCH64, ELFCLASS64, ELFDATA2LSB, 0, 0, "aarch64"},
    {EM_AARCH64, ELFCLASS64, ELFDATA2MSB, 0, 0, "aarch64_be"},
    {EM_ARM, ELFCLASS32, ELFDATA2LSB, EF_ARM_EABIMASK, 0, "arm-oabi"},
    {EM_ARM, ELFCLASS32, ELFDATA2LSB, 0, 0, "arm"},
    {EM_ARM, ELFCLASS32, ELFDATA2MSB, 0, 0, "armeb"},
    {EM_MIPS, ELFCLASS32, ELFDATA2MSB, EF_MIPS_ABI2, EF_MIPS_ABI2, "mips64n32"},
    {EM_MIPS, ELFCLASS32, ELFDATA2LSB, EF_MIPS_ABI2, EF_MIPS_ABI2, "mipsel64n32"},
    {EM_MIPS, ELFCLASS32, ELFDATA2MSB, 0, 0, "mips"},
    {EM_MIPS, ELFCLASS32, ELFDATA2LSB, 0, 0, "mipsel"},
    {EM_MIPS, ELFCLASS64, ELFDATA2MSB, 0, 0, "mips64"},
    {EM_MIPS, ELFCLASS64, ELFDATA2LSB, 0, 0, "mipsel64"},
    {EM_PPC, ELFCLASS32, ELFDATA2MSB, 0, 0, "ppc"},
    {EM_PPC64, ELFCLASS64, ELFDATA2MSB, 0, 0, "ppc64"},
    {EM_PPC64, ELFCLASS64, ELFDATA2LSB, 0, 0, "ppc64le"},
    {EM_S390, ELFCLASS32, ELFDATA2MSB, 0, 0, "s390"},
    {EM_S390, ELFCLASS64, ELFDATA2MSB, 0, 0, "s390x"},
    {EM_PARISC, ELFCLASS32, ELFDATA2MSB, 0, 0, "parisc"},
    {EM_PARISC, ELFCLASS64, ELFDATA2MSB, 0, 0, "parisc64"},
    {EM_RISCV, ELFCLASS64, ELFDATA2LSB, 0, 0, "riscv64"},
    {EM_RISCV, ELFCLASS32, ELFDATA2LSB, 0, 0, "riscv32"},
    {EM_LOONGARCH, ELFCLASS64, ELFDATA2LSB, 0, 0, "loongarch64"},
    {EM_68K, ELFCLASS32, ELFDATA2MSB, 0, 0, "m68k"},
    {EM_SH, ELFCLASS32, ELFDATA2LSB, 0, 0, "sh"},
    {EM_SH, ELFCLASS32, ELFDATA2MSB, 0, 0, "sheb"},
};

// An unsigned field of an ELF header, in the header's byte order.
std::uint32_t field(const unsigned char *at, std::size_t size, bool little)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value << 8U | at[little ? size - 1 - i : i];
    }
    return value;
}

// The ABI that an ELF header marks, got bytes of it at header (which holds
// a whole Elf64_Ehdr): its entry in kElfAbis, or, where it has none,
// nullptr and a description of it in why.
const ElfAbi *elfAbiOf(const unsigned char *header, std::size_t got, std::string &why)
{
    const unsigned char elfClass = header[EI_CLASS];
    const bool little = header[EI_DATA] == ELFDATA2LSB;
    const bool wide = elfClass == ELFCLASS64;
    const std::size_t flagsAt =
        wide ? offsetof(Elf64_Ehdr, e_flags) : offsetof(Elf32_Ehdr, e_flags);
    if (got < flagsAt + sizeof(Elf32_Word)) {
        why = "its ELF header is cut short";
        return nullptr;
    }
    const std::uint32_t machine = field(header + offsetof(Elf64_Ehdr, e_machine), 2, little);
    const std::uint32_t flags = field(header + flagsAt, 4, little);
    for (const ElfAbi &abi : kElfAbis) {
        if (abi.machine == machine && abi.elfClass == elfClass &&
            abi.byteOrder == header[EI_DATA] && (flags & abi.flagsMask) == abi.flags) {
            return &abi;
        }
    }
    why = "it is a " + std::string(wide ? "64" : "32") + "-bit " + (little ? "little" : "big") +
          "-endian ELF executable for machine " + std::to_string(machine) +
          ", an ABI the close filter does not know";
    return nullptr;
}

// The names as a list for a message.
std::string listOf(const std::vector<std::string> &names)
{
    std::string list;
    for (const std::string &name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// What a libseccomp call that failed with rc, a negated errno, says.
std::string failed(const char *call, int rc)
{
    return std::string(call) + " failed: " + std::strerror(-rc);
}

std::string libseccompVersion()
{
    const scmp_version *v = seccomp_version();
    return std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
           std::to_string(v->micro);
}

// Tells the parent, through progress, which call comes next, so that it
// can name the one its child died in.
void note(int progress, const char *call)
{
    if (progress >= 0) {
        const ssize_t written = write(progress, static_cast<const void *>(&call), sizeof call);
        static_cast<void>(written);
    }
}

// The BPF program libseccomp writes for ctx, read back from a memfd.
std::string exportProgram(scmp_filter_ctx ctx, std::vector<sock_filter> &program, int progress)
{
    note(progress, "memfd_create");
    const int memory = memfd_create("close filter", MFD_CLOEXEC);
    if (memory < 0) {
        return std::string("memfd_create failed: ") + std::strerror(errno);
    }
    std::string why;
    struct stat st = {};
    note(progress, "seccomp_export_bpf");
    if (const int rc = seccomp_export_bpf(ctx, memory); rc != 0) {
        why = failed("seccomp_export_bpf", rc);
    } else if (fstat(memory, &st) != 0) {
        why = std::string("fstat of the exported filter failed: ") + std::strerror(errno);
    } else if (st.st_size == 0 || st.st_size % static_cast<off_t>(sizeof(sock_filter)) != 0) {
        why = "seccomp_export_bpf wrote " + std::to_string(st.st_size) +
              " bytes, no whole number of BPF instructions";
    } else {
        program.resize(static_cast<std::size_t>(st.st_size) / sizeof(sock_filter));
        const ssize_t got = pread(memory, program.data(), static_cast<std::size_t>(st.st_size), 0);
        if (got != st.st_size) {
            why = "reading back the exported filter " +
                  (got < 0 ? std::string("failed: ") + std::strerror(errno)
                           : std::string("was cut short"));
        }
    }
    close(memory);
    return why;
}

} // namespace

CloseFilter::CloseFilter(int err)
{
    static const std::string whyNot = whyMakingKills(err);
    if (!whyNot.empty()) {
        failure_ = whyNot;
        return;
    }
    make(err);
}

std::string CloseFilter::whyMakingKills(int err)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::string("making a pipe, to make the close filter in a child, failed: ") +
               std::strerror(errno);
    }
    // NOLINTNEXTLINE(misc-include-cleaner): pid_t is <sys/types.h>'s, included
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        CloseFilter tried;
        tried.progress_ = fds[1];
        tried.make(err);
        _exit(0);
    }
    const int forkError = errno;
    close(fds[1]);
    const char *last = nullptr;
    const char *call = nullptr;
    while (read(fds[0], static_cast<void *>(&call), sizeof call) ==
           static_cast<ssize_t>(sizeof call)) {
        last = call;
    }
    close(fds[0]);
    int status = 0;
    if (pid < 0) {
        return std::string("fork, to make the close filter in a child, failed: ") +
               std::strerror(forkError);
    }
    if (waitpid(pid, &status, 0) != pid) {
        return std::string("waiting for the child that made the close filter failed: ") +
               std::strerror(errno);
    }
    if (!WIFSIGNALED(status)) {
        return "";
    }
    const int signal = WTERMSIG(status);
    const char *name = sigabbrev_np(signal);
    return std::string("in a child, it was killed by ") +
           (name != nullptr ? "SIG" + std::string(name) : "signal " + std::to_string(signal)) +
           (last != nullptr ? " in " + std::string(last) : std::string()) +
           (signal == SIGSYS
                ? ": a seccomp filter around these tests forbids a system call made there"
                : "");
}

void CloseFilter::make(int err)
{
    // The filter is exported, never loaded by libseccomp, which need not
    // ask the kernel what it supports: it would ask through seccomp(2),
    // which a filter around these tests may kill on. Level 1 asks nothing.
    note(progress_, "seccomp_api_set");
    if (const int rc = seccomp_api_set(1); rc != 0) {
        failure_ = failed("seccomp_api_set(1)", rc);
        return;
    }
    errno = 0;
    note(progress_, "seccomp_init");
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (ctx == nullptr) {
        // libseccomp gives no reason; a failed allocation leaves one.
        failure_ = "seccomp_init failed" +
                   (errno != 0 ? ": " + std::string(std::strerror(errno)) : std::string());
        return;
    }
    context_ = std::shared_ptr<void>(ctx, seccomp_release);
    const std::uint32_t native = seccomp_arch_native();
    // The calls of an ABI left out go through.
    note(progress_, "seccomp_attr_set");
    if (const int rc = seccomp_attr_set(ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ALLOW); rc != 0) {
        failure_ = failed("seccomp_attr_set(SCMP_FLTATR_ACT_BADARCH)", rc);
        return;
    }
    // Every ABI libseccomp can add beside this machine's: it refuses those
    // of the other byte order. A block for one the kernel never presents
    // is never reached.
    for (const ElfAbi &abi : kElfAbis) {
        const std::uint32_t token = seccomp_arch_resolve_name(abi.name);
        if (token == native) {
            covered_.insert(covered_.begin(), abi.name);
            continue;
        }
        note(progress_, "seccomp_arch_add");
        const int rc = token != 0 ? seccomp_arch_add(ctx, token) : -EDOM;
        if (rc == 0) {
            covered_.emplace_back(abi.name);
        } else if (rc != -EDOM) {
            failure_ = failed(("seccomp_arch_add(" + std::string(abi.name) + ")").c_str(), rc);
            return;
        }
    }
    if (covered_.empty() || seccomp_arch_resolve_name(covered_.front().c_str()) != native) {
        covered_.insert(covered_.begin(), "this machine's own ABI");
    }
    // The rule goes to every ABI added before it. Only the low 32 bits of
    // the argument count, as close takes an int.
    const scmp_arg_cmp stdoutOnly{0, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFU, STDOUT_FILENO};
    note(progress_, "seccomp_rule_add");
    const int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(err)),
                                    SCMP_SYS(close), 1, stdoutOnly);
    if (rc != 0) {
        failure_ = failed("seccomp_rule_add(close)", rc);
        return;
    }
    failure_ = exportProgram(ctx, program_, progress_);
}

std::optional<std::string> CloseFilter::whyElfMisses(const unsigned char *header,
                                                     std::size_t size) const
{
    std::string why;
    const ElfAbi *abi = elfAbiOf(header, size, why);
    if (abi == nullptr) {
        return "cannot be matched: " + why;
    }
    const std::string name = abi->name;
    const std::uint32_t token = seccomp_arch_resolve_name(name.c_str());
    if (token == 0) {
        return "is an ELF executable for " + name + ", an ABI libseccomp " + libseccompVersion() +
               " does not know";
    }
    const int rc = seccomp_arch_exist(context_.get(), token);
    if (rc != 0 && rc != -EEXIST) {
        return "is an ELF executable for " + name + ", and " + failed("seccomp_arch_exist", rc);
    }
    if (rc == -EEXIST) {
        return "is an ELF executable for " + name +
               ", which libseccomp cannot add to a filter for " + covered_.front() +
               " (the filter covers " + listOf(covered_) + ")";
    }
    return std::nullopt;
}

#else

namespace {

const char *const kNoLibseccomp =
    "libseccomp was not found at setup; install libseccomp-dev (Debian) or libseccomp-devel "
    "(Fedora), then meson setup --reconfigure BUILDDIR";

} // namespace

CloseFilter::CloseFilter(int /*err*/) : failure_(kNoLibseccomp) {}

// cppcheck-suppress functionStatic ; with libseccomp it reads the filter's members
std::optional<std::string> CloseFilter::whyElfMisses(const unsigned char * /*header*/,
                                                     std::size_t /*size*/) const
{
    return std::string("cannot be matched: ") + kNoLibseccomp;
}

#endif

namespace {

// How much of a file the kernel reads to choose how to run it
// (BINPRM_BUF_SIZE), the rest zero; the most interpreters it goes through
// before giving up with ELOOP.
constexpr std::size_t kHeadSize = 256;
constexpr int kMostInterpreters = 5;

// A handler of binfmt_misc's, enabled, as its file there gives it.
struct Handler {
    std::string name;
    std::string interpreter;
    bool byExtension = false; // else by magic
    std::string extension;    // without the dot
    std::size_t offset = 0;
    std::string magic;
    std::string mask; // empty: every bit of the magic counts
};

// Whether the kernel hands the file at path, whose first bytes are head
// (kHeadSize of them), to the handler.
bool matches(const Handler &handler, const std::string &path, const unsigned char *head)
{
    if (handler.byExtension) {
        const std::size_t dot = path.rfind('.');
        return dot != std::string::npos &&
               path.compare(dot + 1, std::string::npos, handler.extension) == 0;
    }
    const std::string &magic = handler.magic;
    if (handler.offset > kHeadSize || magic.size() > kHeadSize - handler.offset) {
        return false;
    }
    for (std::size_t i = 0; i < magic.size(); ++i) {
        const auto bits = static_cast<unsigned char>(handler.mask.empty() ? 0xFF : handler.mask[i]);
        if (((head[handler.offset + i] ^ static_cast<unsigned char>(magic[i])) & bits) != 0) {
            return false;
        }
    }
    return true;
}

// The bytes that pairs of hex digits give, or nothing when they are not
// that.
std::optional<std::string> fromHex(const std::string &hex)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// The lines of the file at path, or nothing when it cannot be read.
std::optional<std::vector<std::string>> linesOf(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The handler that binfmt_misc's file at path gives, or nothing when it is
// disabled; why says what could not be read of it.
std::optional<Handler> handlerAt(const std::string &path, std::string &why)
{
    const std::optional<std::vector<std::string>> lines = linesOf(path);
    if (!lines || lines->empty()) {
        why = "cannot read " + path;
        return std::nullopt;
    }
    if (lines->front() != "enabled") {
        return std::nullopt;
    }
    Handler handler;
    handler.name = path.substr(path.rfind('/') + 1);
    bool hex = true;
    for (const std::string &line : *lines) {
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "interpreter") {
            handler.interpreter = value;
        } else if (key == "extension") {
            handler.byExtension = true;
            handler.extension = value.substr(value.rfind('.', 0) == 0 ? 1 : 0);
        } else if (key == "offset") {
            handler.offset = std::strtoul(value.c_str(), nullptr, 10);
        } else if (key == "magic" || key == "mask") {
            const std::optional<std::string> bytes = fromHex(value);
            hex = hex && bytes && (key == "magic" || bytes->size() == handler.magic.size());
            (key == "magic" ? handler.magic : handler.mask) = bytes.value_or("");
        }
    }
    if (handler.interpreter.empty() || !hex || (!handler.byExtension && handler.magic.empty())) {
        why = "cannot make out " + path;
        return std::nullopt;
    }
    return handler;
}

// The path's first bytes, kHeadSize of them at head, the rest zero: how
// many there were, or why they could not be read.
std::optional<std::size_t> readHead(const std::string &path, unsigned char *head, std::string &why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "open of " + path + " failed: " + std::strerror(errno);
        return std::nullopt;
    }
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < kHeadSize && (n = read(fd, head + got, kHeadSize - got)) > 0) {
        got += static_cast<std::size_t>(n);
    }
    const int err = errno;
    close(fd);
    if (n < 0) {
        why = "read of " + path + " failed: " + std::strerror(err);
        return std::nullopt;
    }
    return got;
}

// The interpreter that a #! line in the first got bytes at head names, as
// the kernel reads it: after blanks, up to a blank or the line's end.
std::string scriptInterpreter(const unsigned char *head, std::size_t got)
{
    std::size_t at = 2;
    while (at < got && (head[at] == ' ' || head[at] == '\t')) {
        ++at;
    }
    std::string name;
    for (; at < got && head[at] != ' ' && head[at] != '\t' && head[at] != '\n' && head[at] != 0;
         ++at) {
        name += static_cast<char>(head[at]);
    }
    return name;
}

} // namespace

struct CloseFilter::Handlers {
    std::vector<Handler> enabled;
    std::string whyUnread; // what could not be read of them, or ""
};

std::optional<std::string> CloseFilter::whyMisses(const std::string &executable) const
{
    const std::string &binfmtMisc = binfmtMisc_;
    if (!failure_.empty()) {
        return "cannot be matched: " + failure_;
    }
    Handlers handlers;
    const std::optional<std::vector<std::string>> status = linesOf(binfmtMisc + "/status");
    DIR *dir = status ? opendir(binfmtMisc.c_str()) : nullptr;
    if (dir == nullptr) {
        handlers.whyUnread =
            "cannot read " + binfmtMisc + (status ? "" : "/status") + ": " + std::strerror(errno);
    } else if (status && !status->empty() && status->front() == "enabled") {
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == "status" || name == "register") {
                continue;
            }
            std::string why;
            std::string path = binfmtMisc;
            path += '/';
            path += name;
            if (auto handler = handlerAt(path, why)) {
                handlers.enabled.push_back(*handler);
            } else if (!why.empty() && handlers.whyUnread.empty()) {
                handlers.whyUnread = why;
            }
        }
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return whyMissesAt(executable, handlers, 0);
}

// NOLINTNEXTLINE(misc-no-recursion): no deeper than the kernel goes, kMostInterpreters
std::optional<std::string> CloseFilter::whyMissesAt(const std::string &file,
                                                    const Handlers &handlers, int depth) const
{
    unsigned char head[kHeadSize] = {};
    std::string why;
    const std::optional<std::size_t> got = readHead(file, head, why);
    if (!got) {
        return "cannot be read to tell what runs it: " + why;
    }
    // What the kernel hands the file to, in the order it tries them:
    // binfmt_misc's handlers, then a #! line. Where several handlers match,
    // each is asked, whichever the kernel takes.
    std::vector<std::pair<std::string, std::string>> interpreters; // path, how it is chosen
    for (const Handler &handler : handlers.enabled) {
        if (matches(handler, file, head)) {
            interpreters.emplace_back(handler.interpreter, "binfmt_misc's handler " + handler.name);
        }
    }
    if (interpreters.empty() && *got >= 2 && head[0] == '#' && head[1] == '!') {
        const std::string interpreter = scriptInterpreter(head, *got);
        if (interpreter.empty()) {
            return "is a script whose #! line names no interpreter";
        }
        interpreters.emplace_back(interpreter, "its #! line");
    }
    for (const auto &[interpreter, how] : interpreters) {
        if (depth == kMostInterpreters) {
            return "is run through more interpreters than the kernel allows";
        }
        if (auto miss = whyMissesAt(interpreter, handlers, depth + 1)) {
            std::string chain = "is run by " + interpreter;
            chain += " (" + how + "), which ";
            return chain + *miss;
        }
    }
    if (!interpreters.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> miss;
    if (*got < SELFMAG || std::memcmp(head, ELFMAG, SELFMAG) != 0) {
        miss = "is neither an ELF executable nor a script, and no handler of binfmt_misc runs it";
    } else {
        miss = whyElfMisses(head, *got);
    }
    // A handler that could not be read might have run it.
    if (miss && !handlers.whyUnread.empty()) {
        *miss += "; binfmt_misc's handlers, which could run it through an interpreter, " +
                 handlers.whyUnread;
    }
    return miss;
}

std::string describe(const FailedStep &failed)
{
    std::string text;
    if (failed.after != nullptr) {
        text =
            std::string(failed.after) + " failed: " + std::strerror(failed.afterError) + ", then ";
    }
    return text + failed.step + " failed: " + std::strerror(failed.error);
}

FailedStep CloseFilter::install()
{
    const sock_fprog program{static_cast<unsigned short>(program_.size()), program_.data()};
    // Without CAP_SYS_ADMIN a filter needs no_new_privs; with it, not: a
    // refusal (an outer filter's, say) leaves the filter to be tried.
    FailedStep failed;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L) != 0) {
        failed.after = "prctl(PR_SET_NO_NEW_PRIVS)";
        failed.afterError = errno;
    }
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        failed.step = failed.after != nullptr ? "prctl(PR_SET_SECCOMP) without no_new_privs"
                                              : "prctl(PR_SET_SECCOMP)";
        failed.error = errno;
        return failed;
    }
    return {};
}
