// POSIX only: the console shown on a terminal.
#include "platform/posix/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <new>

#include "platform/posix/retry_after_signal.h"
#include "platform/posix/signal_actions.h"
#include "platform/posix/write_all.h"

namespace kestrune::platform {

namespace {

constexpr Coord FALLBACK_SIZE{80, 25};
constexpr std::size_t READ_CHUNK = 256;
// A byte completes at most one key, which queues a key-down and a key-up event.
constexpr std::size_t EVENTS_PER_BYTE = 2;

Coord sizeOrFallback(int fd) {
  const Coord size = terminalSize(fd);
  return size.x > 0 ? size : FALLBACK_SIZE;
}

InputEncoding inputEncoding(bool utf8) {
  return utf8 ? InputEncoding::utf8 : InputEncoding::eightBit;
}
GlyphEncoding glyphEncoding(bool utf8) {
  return utf8 ? GlyphEncoding::utf8 : GlyphEncoding::ascii;
}

// The mask a sleep runs with: the one found, with the signals that leave
// work for the console always let in (a resize; a continue after a stop,
// which owes a repaint). Signals that end or stop the process act in their
// handlers and need no waking.
sigset_t wakingMask(sigset_t found) {
  sigdelset(&found, SIGWINCH);
  sigdelset(&found, SIGCONT);
  return found;
}

std::int16_t toShort(int value) {
  return static_cast<std::int16_t>(
      std::clamp(value, 0, int{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

Coord terminalSize(int fd) {
  winsize size{};
  if (retryAfterSignal(-1, [&] { return ::ioctl(fd, TIOCGWINSZ, &size); }) != 0 ||
      size.ws_col == 0 || size.ws_row == 0)
    return {};
  return {toShort(size.ws_col), toShort(size.ws_row)};
}

TerminalConsole::TerminalConsole(TerminalPorts ports, TerminalRequests& requests,
                                 HangUpHandler onHangUp, Clock clock)
    : ports_(ports),
      requests_(requests),
      onHangUp_(std::move(onHangUp)),
      clock_(std::move(clock)),
      buffer_(1, 1),
      decoder_(inputEncoding(ports.utf8)),
      renderer_(glyphEncoding(ports.utf8), ports.rowBreak),
      lastLook_(clock_()),
      lastKeyByte_(lastLook_) {
  takeLargestSizeThatFits(sizeOrFallback(ports.screenFd));
}

bool TerminalConsole::getScreenBufferInfo(ScreenBufferInfo& info) {
  applyRequests();
  return buffer_.getScreenBufferInfo(info);
}

bool TerminalConsole::getCursorInfo(CursorInfo& info) {
  applyRequests();
  return buffer_.getCursorInfo(info);
}

void TerminalConsole::setCursorInfo(const CursorInfo& info) {
  applyRequests();
  buffer_.setCursorInfo(info);
}

void TerminalConsole::setCursorPosition(Coord position) {
  applyRequests();
  buffer_.setCursorPosition(position);
}

void TerminalConsole::setTextAttribute(std::uint16_t attributes) {
  applyRequests();
  buffer_.setTextAttribute(attributes);
}

void TerminalConsole::writeOutputRow(std::span<const CharCell> cells, Coord origin) {
  applyRequests();
  buffer_.writeOutputRow(cells, origin);
}

void TerminalConsole::scrollUpOneRow(CharCell fill) {
  applyRequests();
  buffer_.scrollUpOneRow(fill);
}

void TerminalConsole::fillOutputCharacter(std::uint8_t character, std::uint32_t count,
                                          Coord start) {
  applyRequests();
  buffer_.fillOutputCharacter(character, count, start);
}

void TerminalConsole::fillOutputAttribute(std::uint16_t attributes, std::uint32_t count,
                                          Coord start) {
  applyRequests();
  buffer_.fillOutputAttribute(attributes, count, start);
}

bool TerminalConsole::peekInput(InputRecord& record) {
  applyRequests();
  takeKeys();
  repaint();
  return buffer_.peekInput(record);
}

void TerminalConsole::readInput() {
  applyRequests();
  buffer_.readInput();
}

void TerminalConsole::waitForInput() {
  applyRequests();
  takeKeys();
  repaint();
  // A keyboard that is gone has ended the run through the hang-up handler.
  if (buffer_.queuedInputCount() > 0 || ports_.keyboardFd < 0) return;
  // From here until the sleep begins a signal only stays pending; the sleep
  // lets it in, so one sent in between still ends the sleep at once.
  const SignalsHeld held;
  if (requestsPending()) return;
  waitUntilReady(wakingMask(held.maskBefore()));
}

bool TerminalConsole::repaint() {
  applyRequests();
  if (everShown_ && buffer_.changeCount() == shownChanges_) return true;
  bool shown = false;
  try {
    frame_.width = buffer_.width();
    frame_.height = buffer_.height();
    frame_.cells.resize(static_cast<std::size_t>(frame_.width) *
                        static_cast<std::size_t>(frame_.height));
    std::size_t next = 0;
    for (int y = 0; y < frame_.height; ++y)
      for (int x = 0; x < frame_.width; ++x) frame_.cells[next++] = buffer_.cell(x, y);
    frame_.cursor = buffer_.cursor();
    frame_.cursorVisible = buffer_.cursorShape().visible;
    output_.clear();
    renderer_.render(frame_, output_);
    shown = writeScreen(output_);
  } catch (const std::bad_alloc&) {
    releaseSpareMemory();  // the picture did not fit; the next look tries again
  }
  if (!shown) {
    // What the terminal shows is not known: the next drawing sends every cell.
    renderer_.redrawAll();
    everShown_ = false;
    return false;
  }
  shownChanges_ = buffer_.changeCount();
  everShown_ = true;
  return true;
}

// Everything a picture of `size` needs is taken before the buffer changes, so
// a size the memory cannot hold leaves the console as it was, still drawing.
bool TerminalConsole::takeSize(Coord size) {
  const std::size_t cells = static_cast<std::size_t>(std::max<int>(size.x, 1)) *
                            static_cast<std::size_t>(std::max<int>(size.y, 1));
  try {
    frame_.cells.reserve(cells);
    renderer_.reserve(cells);
    output_.reserve(cells + static_cast<std::size_t>(size.y) * 2);
  } catch (const std::bad_alloc&) {
    releaseSpareMemory();
    return false;
  }
  if (buffer_.resize(size.x, size.y)) return true;
  releaseSpareMemory();
  return false;
}

void TerminalConsole::releaseSpareMemory() {
  frame_.cells.shrink_to_fit();
  output_.shrink_to_fit();
  renderer_.releaseSpareMemory();
}

// At start there is no size that fitted before: halve the terminal's size
// until the memory holds it.
void TerminalConsole::takeLargestSizeThatFits(Coord size) {
  while (!takeSize(size) && (size.x > 1 || size.y > 1))
    size = {static_cast<std::int16_t>(std::max(size.x / 2, 1)),
            static_cast<std::int16_t>(std::max(size.y / 2, 1))};
}

// The handlers only raise flags; the work is done here, between two console
// calls, where the buffer is not half-way through a change.
void TerminalConsole::applyRequests() {
  if (requests_.resize != 0) {
    requests_.resize = 0;
    const Coord size = terminalSize(ports_.screenFd);
    // A size the memory cannot hold keeps the last one that fitted.
    if (size.x > 0 && (size.x != buffer_.width() || size.y != buffer_.height())) takeSize(size);
    renderer_.redrawAll();
    everShown_ = false;
  }
  if (requests_.repaint != 0) {
    requests_.repaint = 0;
    renderer_.redrawAll();
    everShown_ = false;
  }
}

void TerminalConsole::takeKeys() {
  readKeyboard();
  giveTypedAheadTheirCookedMeaning();
  if (!bytes_.empty()) {
    decoder_.feed(bytes_, events_);
    lastLook_ = clock_();
    lastKeyByte_ = lastLook_;
  } else if (decoder_.waiting() && keyboardDrained_) {
    // Only an unfinished key needs the time: a look with nothing pending reads no clock.
    const auto now = clock_();
    decoder_.elapse(now - lastLook_, events_);
    lastLook_ = now;
  }
  for (const InputRecord& event : events_) buffer_.pushInput(event);
  events_.clear();
}

// Bytes are taken only while the queue has room for their keys; the rest
// waits in the OS, in order, for a later look. However much is typed or
// pasted, the queue holds at most KEY_QUEUE_ROOM events (and what the bytes
// of one unfinished key add).
std::size_t TerminalConsole::bytesWithRoom() const {
  const std::size_t queued = buffer_.queuedInputCount();
  return queued >= KEY_QUEUE_ROOM ? 0 : (KEY_QUEUE_ROOM - queued) / EVENTS_PER_BYTE;
}

void TerminalConsole::readKeyboard() {
  bytes_.clear();
  keyboardDrained_ = false;
  if (ports_.keyboardFd < 0) return;
  std::array<std::uint8_t, READ_CHUNK> chunk{};
  for (std::size_t room = bytesWithRoom(); room > 0;) {
    const std::size_t asked = std::min(room, chunk.size());
    const ssize_t got = retryAfterSignal(-1, ::read, ports_.keyboardFd, chunk.data(), asked);
    if (got > 0) {
      bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + got);
      room -= static_cast<std::size_t>(got);
      if (static_cast<std::size_t>(got) < asked) {
        keyboardDrained_ = true;
        return;
      }
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      keyboardDrained_ = true;
      return;
    }
    // End of input or EIO: the terminal is gone, and no key will ever come.
    ports_.keyboardFd = -1;
    if (onHangUp_) onHangUp_();
    return;
  }
  // The queue is full and more bytes may wait unread (keyboardDrained_ stays
  // false): a held Esc cannot be judged alone until they are read.
}

// The keys typed before raw mode was set were typed in cooked mode, where
// the Enter key's CR became LF; they keep that meaning.
void TerminalConsole::giveTypedAheadTheirCookedMeaning() {
  const std::size_t cooked = std::min(ports_.typedAhead, bytes_.size());
  std::replace(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(cooked),
               std::uint8_t{'\n'}, std::uint8_t{'\r'});
  ports_.typedAhead -= cooked;
}

bool TerminalConsole::requestsPending() const {
  return requests_.resize != 0 || requests_.repaint != 0;
}

// How long until a held Esc (or an unfinished sequence) must be let go;
// nothing held, no deadline.
std::chrono::steady_clock::duration TerminalConsole::untilHeldKeyIsDue() const {
  const auto quiet = clock_() - lastKeyByte_;
  return std::max(KeyDecoder::ESC_TIMEOUT - quiet, std::chrono::steady_clock::duration::zero());
}

// Sleeps with `openMask` in force until the keyboard is readable or gone, a
// signal is handled, or a held key is due. A keyboard that is gone ends the
// run through the hang-up handler.
void TerminalConsole::waitUntilReady(const sigset_t& openMask) {
  pollfd keyboard{ports_.keyboardFd, POLLIN, 0};
  timespec due{};
  const timespec* timeout = nullptr;  // nothing held: no time limit at all
  if (decoder_.waiting()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(untilHeldKeyIsDue());
    due.tv_sec = static_cast<time_t>(left.count() / 1000);
    due.tv_nsec = static_cast<long>(left.count() % 1000) * 1'000'000L;
    timeout = &due;
  }
  // Not retried after a signal: the signal is what the wait was for. Its
  // handler left a request (a resize, a repaint) that the caller applies on
  // its next look, so EINTR ends the wait like a ready keyboard does.
  if (::ppoll(&keyboard, 1, timeout, &openMask) <= 0) return;  // time, or a signal
  const auto gone = static_cast<short>(POLLHUP | POLLERR | POLLNVAL);
  if ((keyboard.revents & POLLIN) == 0 && (keyboard.revents & gone) != 0) {
    ports_.keyboardFd = -1;
    if (onHangUp_) onHangUp_();
  }
}

bool TerminalConsole::writeScreen(const std::string& bytes) {
  const WriteResult result = writeAll(ports_.screenFd, bytes);
  return result.written == bytes.size();
}

}  // namespace kestrune::platform
