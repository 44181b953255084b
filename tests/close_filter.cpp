// The close filter: a seccomp program that makes close(1) fail.

#include "close_filter.h"

#include <cstddef>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// An ABI whose system calls the close filter matches: its name, how an
// executable of it is marked, and how its calls reach seccomp.
struct Abi {
    const char *name;
    unsigned elfMachine;
    unsigned char elfClass;
    std::uint32_t auditArch;
    std::uint32_t closeNumber; // close's number in the kernel's table for the ABI
};

// Every ABI the kernel of a machine like this one may run natively: the
// one these tests are built for, and the others beside it, so that the
// program under test may be of any of them (an i386 program on x86-64, or
// the other way round). Empty where the filter knows none.
const std::vector<Abi> kAbis = {
#if defined(__x86_64__) || defined(__i386__)
    {"x86-64", EM_X86_64, ELFCLASS64, AUDIT_ARCH_X86_64, 3},
    // x32's calls come as x86-64's, their numbers marked with a flag.
    {"x32", EM_X86_64, ELFCLASS32, AUDIT_ARCH_X86_64, 0x40000000U | 3U},
    {"i386", EM_386, ELFCLASS32, AUDIT_ARCH_I386, 6},
#elif (defined(__aarch64__) && !defined(__AARCH64EB__)) || (defined(__arm__) && !defined(__ARMEB__))
    {"arm64", EM_AARCH64, ELFCLASS64, AUDIT_ARCH_AARCH64, 57},
    {"armhf/armel", EM_ARM, ELFCLASS32, AUDIT_ARCH_ARM, 6},
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    {"ppc64el", EM_PPC64, ELFCLASS64, AUDIT_ARCH_PPC64LE, 6},
#elif defined(__powerpc__)
    {"ppc64", EM_PPC64, ELFCLASS64, AUDIT_ARCH_PPC64, 6},
    {"powerpc", EM_PPC, ELFCLASS32, AUDIT_ARCH_PPC, 6},
#elif defined(__s390__)
    {"s390x", EM_S390, ELFCLASS64, AUDIT_ARCH_S390X, 6},
    {"s390", EM_S390, ELFCLASS32, AUDIT_ARCH_S390, 6},
#elif defined(__riscv)
    {"riscv64", EM_RISCV, ELFCLASS64, AUDIT_ARCH_RISCV64, 57},
    {"riscv32", EM_RISCV, ELFCLASS32, AUDIT_ARCH_RISCV32, 57},
#elif defined(__loongarch64) && defined(AUDIT_ARCH_LOONGARCH64) && defined(EM_LOONGARCH)
    {"loong64", EM_LOONGARCH, ELFCLASS64, AUDIT_ARCH_LOONGARCH64, 57},
#endif
};

// Where the low 32 bits of a system call's first argument are.
constexpr std::uint32_t kFirstArgLowHalf =
    offsetof(seccomp_data, args[0]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);

sock_filter statement(unsigned code, std::uint32_t k)
{
    return sock_filter{static_cast<std::uint16_t>(code), 0, 0, k};
}

sock_filter jumpIfEqual(std::uint32_t k, std::uint8_t ifTrue, std::uint8_t ifFalse)
{
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, ifTrue, ifFalse, k};
}

} // namespace

CloseFilter::CloseFilter(int err)
{
    constexpr unsigned load = BPF_LD | BPF_W | BPF_ABS;
    std::vector<sock_filter> &filter = program_;
    // One block for each ABI; each test that does not match jumps to the
    // start of the next block.
    for (const Abi &abi : kAbis) {
        const std::vector<sock_filter> block = {
            statement(load, offsetof(seccomp_data, arch)),
            jumpIfEqual(abi.auditArch, 0, 5),
            statement(load, offsetof(seccomp_data, nr)),
            jumpIfEqual(abi.closeNumber, 0, 3),
            statement(load, kFirstArgLowHalf),
            jumpIfEqual(STDOUT_FILENO, 0, 1),
            statement(BPF_RET | BPF_K,
                      SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
        };
        filter.insert(filter.end(), block.begin(), block.end());
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
}

const char *CloseFilter::install()
{
    const sock_fprog program{static_cast<unsigned short>(program_.size()), program_.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L) != 0) {
        return "prctl(PR_SET_NO_NEW_PRIVS)";
    }
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        return "prctl(PR_SET_SECCOMP)";
    }
    return nullptr;
}

namespace {

// The names of the ABIs in kAbis, as a list for a message.
std::string abiNames()
{
    std::string names;
    for (const Abi &abi : kAbis) {
        names += (names.empty() ? "" : ", ") + std::string(abi.name);
    }
    return names;
}

} // namespace

// Its ELF header marks an ABI that is not in kAbis. A file that is no ELF
// executable (a script) runs an interpreter of the machine's, which the
// filter matches.
std::optional<std::string> whyCloseFilterMisses(const std::string &executable)
{
    unsigned char ident[EI_NIDENT + 4] = {};
    const int file = open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    const bool isElf = file >= 0 && read(file, ident, sizeof ident) == sizeof ident &&
                       std::memcmp(ident, ELFMAG, SELFMAG) == 0;
    if (file >= 0) {
        close(file);
    }
    if (!isElf) {
        return std::nullopt;
    }
    // e_machine follows e_ident and e_type, in the file's byte order.
    const bool little = ident[EI_DATA] == ELFDATA2LSB;
    const unsigned low = ident[EI_NIDENT + (little ? 2 : 3)];
    const unsigned high = ident[EI_NIDENT + (little ? 3 : 2)];
    const unsigned machine = high << 8U | low;
    for (const Abi &abi : kAbis) {
        const bool abiLittle = (abi.auditArch & __AUDIT_ARCH_LE) != 0;
        if (abi.elfMachine == machine && abi.elfClass == ident[EI_CLASS] && abiLittle == little) {
            return std::nullopt;
        }
    }
    return "the program is a " + std::string(ident[EI_CLASS] == ELFCLASS64 ? "64" : "32") +
           "-bit " + (little ? "little" : "big") + "-endian ELF executable for machine " +
           std::to_string(machine) + ", an ABI the close filter does not know (it knows " +
           (kAbis.empty() ? std::string("none for this machine") : abiNames()) + ")";
}
