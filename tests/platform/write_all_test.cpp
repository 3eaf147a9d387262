/*
 * Tests writeAll and writeWithoutWaiting on the two ends of a pipe. Each call returns a
 * WriteResult holding the bytes written and an error code, and leaves errno as it was. The fixture
 * opens the pipe when it is built and closes both ends when it is destroyed. A test that closes an
 * end itself sets that end to -1, so the destructor skips it.
 */
#include "platform/posix/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace kestrune::platform {
namespace {

class WriteAllTest : public ::testing::Test {
 protected:
  // If pipe fails, both ends stay -1 and the destructor closes nothing.
  WriteAllTest() { EXPECT_EQ(::pipe(ends_), 0); }
  ~WriteAllTest() override {
    for (const int end : ends_)
      if (end >= 0) ::close(end);
  }
  int reader() const { return ends_[0]; }
  int writer() const { return ends_[1]; }

  // Reads until read returns 0 or fails. It returns only after the writer is closed, so a test
  // must close the writer before it waits on this.
  std::string readAll() {
    std::string seen;
    char chunk[4096];
    for (ssize_t got; (got = ::read(reader(), chunk, sizeof chunk)) > 0;)
      seen.append(chunk, static_cast<std::size_t>(got));
    return seen;
  }

  int ends_[2] = {-1, -1};
};

TEST_F(WriteAllTest, AFullNonBlockingPipeIsWaitedForUntilEveryByteIsIn) {
  ASSERT_EQ(::fcntl(writer(), F_SETFL, O_NONBLOCK), 0);
  // 1 MiB of data, so writeAll meets a full pipe many times.
  std::string block(1 << 20, 'x');  // far more than a pipe holds
  // A distinct last byte shows a lost or misplaced tail.
  block.back() = 'y';
  std::string seen;
  // Drains the pipe at the same time as the write. With no reader, the full non-blocking pipe
  // would never take the rest.
  std::thread drain([&] { seen = readAll(); });
  // Cleared so the check at the end can prove writeAll left errno alone.
  errno = 0;
  const WriteResult result = writeAll(writer(), block);
  ::close(writer());
  // Marks the end as closed so the destructor does not close it again.
  ends_[1] = -1;
  drain.join();
  EXPECT_EQ(result.written, block.size());
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(errno, 0) << "errno is left as it was";
  EXPECT_EQ(seen, block);
}

TEST_F(WriteAllTest, AFailureBeforeAnyByteGivesItsError) {
  // Duplicating and then closing gives a descriptor number that is no longer open. A write to it
  // fails with EBADF before any byte goes out.
  const int closed = ::dup(writer());
  ::close(closed);
  const WriteResult result = writeAll(closed, "lost");
  EXPECT_EQ(result.written, 0U);
  EXPECT_EQ(result.error, EBADF);
}

// The restore on the way out of a signal handler: a full pipe on a blocking
// descriptor would hold writeAll for good; this one gives up at once.
TEST_F(WriteAllTest, WithoutWaitingAFullBlockingPipeTakesNothingAndReturnsAtOnce) {
  ASSERT_EQ(::fcntl(writer(), F_SETFL, O_NONBLOCK), 0);
  const std::string chunk(4096, 'x');
  // Fills the pipe until the non-blocking write refuses more.
  while (::write(writer(), chunk.data(), chunk.size()) > 0) {
  }
  ASSERT_EQ(::fcntl(writer(), F_SETFL, 0), 0);  // blocking again, as a terminal is
  errno = 0;
  // A blocking write to the full pipe would wait here forever; writeWithoutWaiting must instead
  // report EAGAIN with no bytes.
  const WriteResult result = writeWithoutWaiting(writer(), "restore");
  EXPECT_EQ(result.written, 0U);
  EXPECT_EQ(result.error, EAGAIN);
  EXPECT_EQ(errno, 0) << "errno is left as it was";
}

TEST_F(WriteAllTest, WithoutWaitingARoomyDescriptorTakesEveryByte) {
  // The empty pipe has room for all 7 bytes of "restore".
  const WriteResult result = writeWithoutWaiting(writer(), "restore");
  EXPECT_EQ(result.written, 7U);
  EXPECT_EQ(result.error, 0);
  ::close(writer());
  ends_[1] = -1;
  EXPECT_EQ(readAll(), "restore");
}

}  // namespace
}  // namespace kestrune::platform
