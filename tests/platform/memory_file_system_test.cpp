// What the in-memory file system does beyond the shared contract: the faults
// a test sets up on it, and handles that see each other's bytes.
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "file_system_back_end.h"

namespace kestrune::testing {

// Fills in the in-memory back end for the shared file system contract tests; its flags tell the
// contract which behaviours to expect, and both counts are read from the MemoryFileSystem behind
// the folder.
FileSystemBackEnd memoryBackEnd() {
  const auto memoryOf = [](TestFolder& folder) -> platform::MemoryFileSystem& {
    // The downcast holds because make below only ever creates a MemoryFolder.
    return static_cast<MemoryFolder&>(folder).memory();
  };
  return {
      .name = "InMemory",
      .make = [] { return std::make_unique<MemoryFolder>(); },
      .win32Names = true,
      .reportsAnExistingFile = true,
      .takesEveryWin32Disposition = false,
      .aWriteSharerTakesNoLock = false,
      .writesAlwaysAppend = false,
      .win32Handles = false,
      .processWideErrorMode = false,
      .openCount = [memoryOf](TestFolder& folder) { return memoryOf(folder).openHandleCount(); },
      .entryCount = [memoryOf](TestFolder& folder) { return memoryOf(folder).entryCount(); }};
}

}  // namespace kestrune::testing

namespace kestrune::platform {
namespace {

constexpr std::uint32_t READ_WRITE = READ_ACCESS | WRITE_ACCESS;

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  FileHandle open(const std::string& name, std::uint32_t access = READ_ACCESS,
                  std::uint32_t disposition = OPEN_ONLY_EXISTING, std::uint32_t share = 0) {
    // Clearing the error first lets a test tell a success that sets no code from one that sets a
    // code such as ALREADY_EXISTS.
    files.setLastError(0);
    return files.createFile(name.c_str(), access, share, true, disposition, ATTRIBUTES_NORMAL);
  }
  std::uint32_t refusal(const std::string& name, std::uint32_t access = READ_ACCESS,
                        std::uint32_t disposition = OPEN_ONLY_EXISTING) {
    // refusal expects the open to fail, then returns the error code that failure left behind.
    EXPECT_EQ(open(name, access, disposition), INVALID_FILE_HANDLE) << name;
    return files.getLastError();
  }
  std::string readAll(FileHandle file) {
    // Reads at most 1024 bytes, then trims the string to the count read.
    std::string bytes(1024, '\0');
    bytes.resize(files.readFile(file, bytes.data(), 1024));
    return bytes;
  }
  std::uint32_t write(FileHandle file, std::string_view bytes) {
    files.setLastError(0);
    return files.writeFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }

  MemoryFileSystem files;
};

TEST_F(MemoryFileSystemTest, SetsUpAndReadsBackManyFiles) {
  for (int i = 0; i < 200; ++i) files.addFile("many/f" + std::to_string(i), std::to_string(i));
  files.addDevice("dev/tty");
  // 200 files, the device, and the folders many and dev make 203, so folders count as entries.
  EXPECT_EQ(files.entryCount(), 203U);
  EXPECT_EQ(files.contents("many/f150"), "150");
  EXPECT_TRUE(files.isFile("many/f0"));
  EXPECT_FALSE(files.isFile("many"));
  EXPECT_TRUE(files.exists("many"));
  EXPECT_FALSE(files.exists("many/f200"));
  EXPECT_EQ(files.contents("dev/tty"), "") << "a device holds no bytes";
  // A missing file reads back as empty, just as the device does.
  EXPECT_EQ(files.contents("many/f200"), "");
}

TEST_F(MemoryFileSystemTest, AForbiddenFileAndAReadOnlyFileAreAccessDenied) {
  files.addFile("secret.txt", "s");
  files.addFile("fixed.txt", "f");
  files.forbid("secret.txt");
  files.setReadOnly("fixed.txt", true);
  EXPECT_EQ(refusal("secret.txt"), os_error::ACCESS_DENIED);
  EXPECT_EQ(refusal("secret.txt", READ_WRITE, OPEN_OR_CREATE), os_error::ACCESS_DENIED);
  EXPECT_EQ(refusal("fixed.txt", READ_WRITE, OPEN_OR_CREATE), os_error::ACCESS_DENIED);
  const FileHandle reader = open("fixed.txt");
  ASSERT_NE(reader, INVALID_FILE_HANDLE) << "a read-only file still reads";
  // A write through a read-only handle writes nothing.
  EXPECT_EQ(write(reader, "x"), 0U);
  EXPECT_EQ(files.getLastError(), os_error::ACCESS_DENIED) << "a read handle does not write";
  files.closeHandle(reader);
  files.setReadOnly("fixed.txt", false);
  EXPECT_NE(open("fixed.txt", READ_WRITE, OPEN_OR_CREATE, SHARE_READING), INVALID_FILE_HANDLE);
}

TEST_F(MemoryFileSystemTest, AFullDiskWritesShortThenNotAtAll) {
  files.addFile("out.txt", "0123456789");
  const FileHandle file = open("out.txt", READ_WRITE, OPEN_OR_CREATE);
  // Only 5 more bytes may be added to what the files already hold.
  files.setFreeSpace(5);
  files.setFilePointer(file, 4, SEEK_FROM_BEGIN);
  // Six bytes at offset 4 fall within the 10-byte file, so they only overwrite.
  EXPECT_EQ(write(file, "abcdef"), 6U) << "overwriting needs no space";
  // At offset 10, 5 of the 7 bytes fit; the short write still leaves the error at 0, and the next
  // write reports DISK_FULL.
  EXPECT_EQ(write(file, "ghijklm"), 5U) << "5 bytes fit, the rest is a short write";
  EXPECT_EQ(files.getLastError(), 0U);
  EXPECT_EQ(write(file, "n"), 0U);
  EXPECT_EQ(files.getLastError(), os_error::DISK_FULL);
  EXPECT_EQ(files.contents("out.txt"), "0123abcdefghijk");
  EXPECT_EQ(write(file, ""), 0U);
  EXPECT_EQ(files.getLastError(), 0U) << "an empty write needs no space";
}

TEST_F(MemoryFileSystemTest, HandlesThatShareSeeEachOthersBytes) {
  files.addFile("shared.txt", "one");
  const FileHandle writer = open("shared.txt", READ_WRITE, OPEN_OR_CREATE, SHARE_READING);
  const FileHandle reader =
      open("shared.txt", READ_ACCESS, OPEN_ONLY_EXISTING, SHARE_READING | SHARE_WRITING);
  ASSERT_NE(writer, INVALID_FILE_HANDLE);
  ASSERT_NE(reader, INVALID_FILE_HANDLE);
  EXPECT_EQ(files.getLastError(), 0U);
  // The writer shares only reading, so a second writer is refused even though the reader shares
  // writing.
  EXPECT_EQ(refusal("shared.txt", READ_WRITE, OPEN_OR_CREATE), os_error::SHARING_VIOLATION)
      << "a second writer is not let in";
  files.setFilePointer(writer, 0, SEEK_FROM_END);
  write(writer, "two");
  EXPECT_EQ(readAll(reader), "onetwo");
  // addFile on an existing name replaces its bytes while the handles stay open; the reader's
  // position 6 now lies past the 3-byte end.
  files.addFile("shared.txt", "new");
  EXPECT_EQ(readAll(reader), "") << "the reader's pointer stays past the new end";
  // The refused open leaves no handle behind.
  EXPECT_EQ(files.openHandleCount(), 2U);
}

TEST_F(MemoryFileSystemTest, AHolderCanLetGoWhenAnOpenerIsRefused) {
  files.addFile("held.txt", "x");
  const FileHandle holder = open("held.txt");
  int refusals = 0;
  // The callback runs once for each refused open; on the third refusal it closes the holder, so
  // the fourth attempt gets in.
  files.onSharingViolation([&](std::string_view name) {
    EXPECT_EQ(name, "held.txt");
    if (++refusals == 3) files.closeHandle(holder);
  });
  int attempts = 0;
  FileHandle file = INVALID_FILE_HANDLE;
  while (file == INVALID_FILE_HANDLE && attempts < 10) {
    ++attempts;
    file = open("held.txt", READ_WRITE, OPEN_OR_CREATE);
  }
  EXPECT_EQ(attempts, 4);
  // OPEN_OR_CREATE on a file that exists succeeds but leaves ALREADY_EXISTS as its code; only the
  // new handle is still open.
  EXPECT_EQ(files.getLastError(), os_error::ALREADY_EXISTS);
  EXPECT_EQ(files.openHandleCount(), 1U);
}

}  // namespace
}  // namespace kestrune::platform
