// What the in-memory file system does beyond the shared contract: the Win32
// ways with names, and the faults a test sets up on it.
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kestrune::platform {
namespace {

constexpr std::uint32_t READ_WRITE = READ_ACCESS | WRITE_ACCESS;

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  FileHandle open(const std::string& name, std::uint32_t access = READ_ACCESS,
                  std::uint32_t disposition = OPEN_ONLY_EXISTING, std::uint32_t share = 0) {
    files.setLastError(0);
    return files.createFile(name.c_str(), access, share, true, disposition, ATTRIBUTES_NORMAL);
  }
  std::uint32_t refusal(const std::string& name, std::uint32_t access = READ_ACCESS,
                        std::uint32_t disposition = OPEN_ONLY_EXISTING) {
    EXPECT_EQ(open(name, access, disposition), INVALID_FILE_HANDLE) << name;
    return files.getLastError();
  }
  std::string readAll(FileHandle file) {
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

TEST_F(MemoryFileSystemTest, NamesFollowTheWin32Rules) {
  files.addFile("dir/Name.TXT", "data");
  for (const char* same :
       {"dir/Name.TXT", "DIR\\name.txt", "/dir//name.txt", "dir/./name.txt", "dir/../dir/name.txt",
        "dir/name.txt.", "dir/name.txt  ", "\\dir\\name.txt"}) {
    const FileHandle file = open(same);
    ASSERT_NE(file, INVALID_FILE_HANDLE) << same;
    EXPECT_EQ(readAll(file), "data") << same;
    files.closeHandle(file);
  }
  for (const char* invalid :
       {"dir/\"name.txt\"", "dir/a<b", "dir/a>b", "dir/a|b", "dir/a*b", "dir/a?b", "dir/a\tb"}) {
    EXPECT_EQ(refusal(invalid, READ_WRITE, OPEN_OR_CREATE), os_error::INVALID_NAME) << invalid;
  }
  EXPECT_EQ(refusal(""), os_error::PATH_NOT_FOUND);
  EXPECT_EQ(refusal("/"), os_error::ACCESS_DENIED) << "the root is a directory";
  EXPECT_EQ(files.entryCount(), 2U) << "nothing was created on the way";
}

TEST_F(MemoryFileSystemTest, SetsUpAndReadsBackManyFiles) {
  for (int i = 0; i < 200; ++i) files.addFile("many/f" + std::to_string(i), std::to_string(i));
  files.addDevice("dev/tty");
  EXPECT_EQ(files.entryCount(), 203U);
  EXPECT_EQ(files.contents("many/f150"), "150");
  EXPECT_TRUE(files.isFile("many/f0"));
  EXPECT_FALSE(files.isFile("many"));
  EXPECT_TRUE(files.exists("many"));
  EXPECT_FALSE(files.exists("many/f200"));
  EXPECT_EQ(files.contents("dev/tty"), "") << "a device holds no bytes";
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
  EXPECT_EQ(write(reader, "x"), 0U);
  EXPECT_EQ(files.getLastError(), os_error::ACCESS_DENIED) << "a read handle does not write";
  files.closeHandle(reader);
  files.setReadOnly("fixed.txt", false);
  EXPECT_NE(open("fixed.txt", READ_WRITE, OPEN_OR_CREATE, SHARE_READING), INVALID_FILE_HANDLE);
}

TEST_F(MemoryFileSystemTest, AFullDiskWritesShortThenNotAtAll) {
  files.addFile("out.txt", "0123456789");
  const FileHandle file = open("out.txt", READ_WRITE, OPEN_OR_CREATE);
  files.setFreeSpace(5);
  files.setFilePointer(file, 4, SEEK_FROM_BEGIN);
  EXPECT_EQ(write(file, "abcdef"), 6U) << "overwriting needs no space";
  EXPECT_EQ(write(file, "ghijklm"), 5U) << "5 bytes fit, the rest is a short write";
  EXPECT_EQ(files.getLastError(), 0U);
  EXPECT_EQ(write(file, "n"), 0U);
  EXPECT_EQ(files.getLastError(), os_error::DISK_FULL);
  EXPECT_EQ(files.contents("out.txt"), "0123abcdefghijk");
  EXPECT_EQ(write(file, ""), 0U);
  EXPECT_EQ(files.getLastError(), 0U) << "an empty write needs no space";
}

TEST_F(MemoryFileSystemTest, AWriteLandsAtThePointerAndFillsAGapWithZeros) {
  const FileHandle file = open("new.txt", READ_WRITE, OPEN_OR_CREATE);
  EXPECT_EQ(files.getLastError(), 0U);
  write(file, "abcdef");
  files.setFilePointer(file, 1, SEEK_FROM_BEGIN);
  write(file, "XY");
  files.setFilePointer(file, 8, SEEK_FROM_BEGIN);
  write(file, "Z");
  EXPECT_EQ(files.contents("new.txt"), std::string("aXYdef\0\0Z", 9));
}

TEST_F(MemoryFileSystemTest, HandlesThatShareSeeEachOthersBytes) {
  files.addFile("shared.txt", "one");
  const FileHandle writer = open("shared.txt", READ_WRITE, OPEN_OR_CREATE, SHARE_READING);
  const FileHandle reader =
      open("shared.txt", READ_ACCESS, OPEN_ONLY_EXISTING, SHARE_READING | SHARE_WRITING);
  ASSERT_NE(writer, INVALID_FILE_HANDLE);
  ASSERT_NE(reader, INVALID_FILE_HANDLE);
  EXPECT_EQ(files.getLastError(), 0U);
  EXPECT_EQ(refusal("shared.txt", READ_WRITE, OPEN_OR_CREATE), os_error::SHARING_VIOLATION)
      << "a second writer is not let in";
  files.setFilePointer(writer, 0, SEEK_FROM_END);
  write(writer, "two");
  EXPECT_EQ(readAll(reader), "onetwo");
  files.addFile("shared.txt", "new");
  EXPECT_EQ(readAll(reader), "") << "the reader's pointer stays past the new end";
  EXPECT_EQ(files.openHandleCount(), 2U);
}

TEST_F(MemoryFileSystemTest, AnOpenerThatSharesIsRefusedByAnExclusiveHolder) {
  files.addFile("held.txt", "x");
  const FileHandle holder = open("held.txt");
  ASSERT_NE(holder, INVALID_FILE_HANDLE);
  EXPECT_EQ(open("held.txt", READ_ACCESS, OPEN_ONLY_EXISTING, SHARE_READING), INVALID_FILE_HANDLE);
  EXPECT_EQ(files.getLastError(), os_error::SHARING_VIOLATION);
}

TEST_F(MemoryFileSystemTest, AHolderCanLetGoWhenAnOpenerIsRefused) {
  files.addFile("held.txt", "x");
  const FileHandle holder = open("held.txt");
  int refusals = 0;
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
  EXPECT_EQ(files.getLastError(), os_error::ALREADY_EXISTS);
  EXPECT_EQ(files.openHandleCount(), 1U);
}

TEST_F(MemoryFileSystemTest, TellsWhetherANameLeadsToAnOpenFile) {
  files.addFile("dir/mine.txt", "m");
  files.addFile("dir/other.txt", "o");
  const FileHandle mine = open("dir/mine.txt");
  EXPECT_TRUE(files.isSameFile(mine, "DIR\\Mine.txt."));
  EXPECT_TRUE(files.isSameFile(mine, "dir/../dir/./mine.txt"));
  EXPECT_FALSE(files.isSameFile(mine, "dir/other.txt"));
  EXPECT_FALSE(files.isSameFile(mine, "dir/missing.txt"));
  EXPECT_FALSE(files.isSameFile(mine + 4, "dir/mine.txt")) << "a handle that is not open";
}

TEST_F(MemoryFileSystemTest, ADeviceOpensWhateverHoldsIt) {
  const FileHandle first = open("NUL", READ_WRITE, OPEN_OR_CREATE);
  const FileHandle second = open("nul", READ_WRITE, OPEN_OR_CREATE);
  EXPECT_NE(first, INVALID_FILE_HANDLE);
  EXPECT_NE(second, INVALID_FILE_HANDLE);
  EXPECT_EQ(files.getFileType(second), FILE_KIND_CHAR);
  EXPECT_TRUE(files.closeHandle(first));
  EXPECT_FALSE(files.closeHandle(first));
  EXPECT_EQ(files.getLastError(), os_error::INVALID_HANDLE);
  EXPECT_EQ(files.getFileType(first), 0U);
}

}  // namespace
}  // namespace kestrune::platform
