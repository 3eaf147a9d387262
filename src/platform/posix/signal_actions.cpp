// POSIX only: signal actions beyond what the C library lets through.
#include "platform/posix/signal_actions.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace kestrune::platform {

namespace {

// The processors whose kernel takes a signal action as the handler, the
// flags, the way back from the handler and the mask, in that order. Others
// (MIPS, Alpha, SPARC, PA-RISC) order or size them otherwise and keep to
// what the C library lets through.
#if defined(__linux__) &&                                                                    \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || \
     defined(__s390__) || defined(__powerpc__) || defined(__riscv))
#define KESTRUNE_KERNEL_SIGACTION 1

// The kernel's set of its 64 signals, in words as wide as the processor's
// own: two 32-bit words on a 32-bit processor put the mask right behind the
// restorer, where a 64-bit integer would be aligned past it.
constexpr std::size_t KERNEL_SIGNALS = 64;
constexpr std::size_t KERNEL_MASK_WORDS = KERNEL_SIGNALS / (8 * sizeof(unsigned long));

// The kernel's own record of a signal action on these processors.
struct KernelAction {
  void (*handler)(int) = nullptr;
  unsigned long flags = 0;
  void (*restorer)() = nullptr;
  std::array<unsigned long, KERNEL_MASK_WORDS> mask{};
};
static_assert(sizeof(KernelAction::mask) == KERNEL_SIGNALS / 8);
static_assert(offsetof(KernelAction, mask) == 2 * sizeof(void*) + sizeof(unsigned long));

int kernelAction(int signal, const KernelAction* action, KernelAction* previous) {
  return static_cast<int>(
      ::syscall(SYS_rt_sigaction, signal, action, previous, sizeof(KernelAction::mask)));
}

// The library's set starts with the kernel's words, in the same order.
void copyMask(const sigset_t& from, KernelAction& to) {
  std::memcpy(to.mask.data(), &from, sizeof to.mask);
}

// The C library adds its own way back from a handler (a restorer) to every
// action it sets; an action set past it must carry the same. It is read from
// a spare signal set through the library, with every signal held meanwhile.
KernelAction withLibraryReturn(const struct sigaction& action) {
  const SignalsHeld held;
  const int spare = SIGRTMAX;
  struct sigaction spareBefore {};
  KernelAction asSet{};
  ::sigaction(spare, &action, &spareBefore);
  kernelAction(spare, nullptr, &asSet);
  ::sigaction(spare, &spareBefore, nullptr);
  copyMask(action.sa_mask, asSet);
  return asSet;
}

void toLibraryAction(const KernelAction& from, struct sigaction& to) {
  to = {};
  to.sa_handler = from.handler;
  to.sa_flags = static_cast<int>(from.flags);
  sigemptyset(&to.sa_mask);
  std::memcpy(&to.sa_mask, from.mask.data(), sizeof from.mask);
#if defined(__GLIBC__)
  to.sa_restorer = from.restorer;
#endif
}

int changeKernelAction(int signal, const struct sigaction* action, struct sigaction* previous) {
  KernelAction wanted{};
  if (action != nullptr) {
    const bool setsHandler = action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN;
    if (setsHandler) {
      wanted = withLibraryReturn(*action);
    } else {
      wanted.handler = action->sa_handler;
      wanted.flags = static_cast<unsigned long>(static_cast<unsigned int>(action->sa_flags));
      copyMask(action->sa_mask, wanted);
    }
  }
  KernelAction before{};
  if (kernelAction(signal, action != nullptr ? &wanted : nullptr, &before) != 0) return -1;
  if (previous != nullptr) toLibraryAction(before, *previous);
  return 0;
}
#endif

}  // namespace

int highestSignal() {
  return SIGRTMAX;
}

int changeSignalAction(int signal, const struct sigaction* action, struct sigaction* previous) {
  if (::sigaction(signal, action, previous) == 0) return 0;
#ifdef KESTRUNE_KERNEL_SIGACTION
  // The library refuses the real-time signals below SIGRTMIN that it keeps for itself.
  if (errno == EINVAL && signal >= 32 && signal < SIGRTMIN)
    return changeKernelAction(signal, action, previous);
#endif
  return -1;
}

void raiseSignal(int signal) {
  if (::raise(signal) != 0) ::kill(::getpid(), signal);
}

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalsHeld::~SignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace kestrune::platform
