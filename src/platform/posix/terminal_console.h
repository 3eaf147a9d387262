// POSIX only: the console on a terminal. An in-memory screen buffer takes
// every console call; the terminal is brought up to date whenever the
// program looks at the input queue, calls the file system or ends,
// and the keys the terminal sends become the console's key events.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console_buffer.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/screen_renderer.h"
#include "platform/posix/terminal_modes.h"

namespace kestrune::platform {

/// Where the terminal console meets the terminal.
struct TerminalPorts {
  int screenFd = -1;    ///< where the picture is written
  int keyboardFd = -1;  ///< read without blocking (opened with O_NONBLOCK)
  bool utf8 = true;     ///< the locale's character set is UTF-8
  /// How many of the first bytes on the keyboard were typed before raw mode,
  /// in cooked mode, where CR became LF: an LF among them is the Enter key.
  std::size_t typedAhead = 0;
  RowBreak rowBreak = RowBreak::crLf;  ///< what reaches the screen as CR LF
};

class TerminalConsole final : public Console {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  /// The most key events queued at once; bytes beyond wait in the OS.
  static constexpr std::size_t KEY_QUEUE_ROOM = 4096;
  using HangUpHandler = std::function<void()>;

  /// A console as large as the terminal on `ports.screenFd` (80 x 25 when
  /// its size cannot be read; smaller when the memory cannot hold it). A
  /// resize the memory cannot hold keeps the size before it. `requests` are those of the signal
  /// handlers. `onHangUp` runs when the keyboard reports that the terminal is gone.
  TerminalConsole(TerminalPorts ports, TerminalRequests& requests, HangUpHandler onHangUp,
                  Clock clock = std::chrono::steady_clock::now);

  bool getScreenBufferInfo(ScreenBufferInfo& info) override;
  bool getCursorInfo(CursorInfo& info) override;
  void setCursorInfo(const CursorInfo& info) override;
  void setCursorPosition(Coord position) override;
  void setTextAttribute(std::uint16_t attributes) override;
  void writeOutputRow(std::span<const CharCell> cells, Coord origin) override;
  void scrollUpOneRow(CharCell fill) override;
  void fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) override;
  void fillOutputAttribute(std::uint16_t attributes, std::uint32_t count, Coord start) override;
  /// Takes the keys the terminal sent, brings the terminal up to date, then
  /// looks at the queue. Never waits.
  bool peekInput(InputRecord& record) override;
  void readInput() override;
  /// Takes the keys the terminal sent and brings the terminal up to date;
  /// with the queue still empty, sleeps until the keyboard has bytes, a
  /// signal comes (a resize among them) or a held Esc is due. A signal sent
  /// at any moment after the last look ends the sleep: the signals are held
  /// back until the sleep lets them in.
  void waitForInput() override;

  /// Sends what changed since the terminal was last brought up to date, in
  /// one write. With nothing changed it writes nothing and looks at no
  /// cell. Used before every call into the file system and at the end of a
  /// run. False when the write failed: the terminal's picture is then not
  /// known, and the next repaint draws every cell.
  bool repaint();
  /// The screen buffer the console calls work on.
  const ConsoleBuffer& buffer() const { return buffer_; }

 private:
  void applyRequests();
  void takeKeys();
  std::size_t bytesWithRoom() const;
  void readKeyboard();
  void giveTypedAheadTheirCookedMeaning();
  bool requestsPending() const;
  std::chrono::steady_clock::duration untilHeldKeyIsDue() const;
  void waitUntilReady(const sigset_t& openMask);
  bool writeScreen(const std::string& bytes);
  bool takeSize(Coord size);
  void takeLargestSizeThatFits(Coord size);
  void releaseSpareMemory();

  TerminalPorts ports_;
  TerminalRequests& requests_;
  HangUpHandler onHangUp_;
  Clock clock_;
  ConsoleBuffer buffer_;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  std::chrono::steady_clock::time_point lastLook_;
  std::chrono::steady_clock::time_point lastKeyByte_;
  std::uint64_t shownChanges_ = 0;
  bool everShown_ = false;
  // The last look found no byte left unread on the keyboard.
  bool keyboardDrained_ = false;
  // Reused on every look so that a look allocates nothing.
  std::vector<InputRecord> events_;
  std::vector<std::uint8_t> bytes_;
  ScreenFrame frame_;
  std::string output_;
};

/// The size of the terminal on `fd` as columns (x) and rows (y); {0, 0} when
/// it cannot be read.
Coord terminalSize(int fd);

}  // namespace kestrune::platform
