// noseccomp COMMAND [ARG...]: runs COMMAND where no seccomp filter can be
// installed: seccomp(2) and prctl(PR_SET_SECCOMP) fail with EINVAL, as on
// a kernel built without seccomp, for COMMAND and all it starts. Needs no
// privilege. The build's own tests run the test suite under it, whose
// close-failure cases then cannot run.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The filter's own ABI. Under another, the system call numbers mean other
// calls: those pass, unchecked.
#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned kArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr unsigned kArch = AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned kArch = AUDIT_ARCH_PPC64LE;
#elif defined(__powerpc64__)
constexpr unsigned kArch = AUDIT_ARCH_PPC64;
#elif defined(__s390x__)
constexpr unsigned kArch = AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr unsigned kArch = AUDIT_ARCH_RISCV64;
#else
#error "noseccomp does not know this machine's audit architecture"
#endif

constexpr unsigned kRefused =
    SECCOMP_RET_ERRNO | (static_cast<unsigned>(EINVAL) & SECCOMP_RET_DATA);

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: noseccomp COMMAND [ARG...]\n", stderr);
        return 2;
    }
    const auto field = [](std::size_t offset) { return static_cast<unsigned>(offset); };
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, field(offsetof(seccomp_data, arch))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, field(offsetof(seccomp_data, nr))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The low half of prctl's first argument, on either byte order.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 field(offsetof(seccomp_data, args) +
                       (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? sizeof(unsigned) : 0))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kRefused),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::fprintf(stderr, "noseccomp: cannot install the filter: %s\n", std::strerror(errno));
        return 1;
    }
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "noseccomp: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
