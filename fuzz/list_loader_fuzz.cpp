// libFuzzer target for the signature list loader: any bytes as "kest.cfg",
// read through the real channel and reading code from the in-memory file
// system, once as a disk file (read a block at a time) and once as a device
// (read one byte at a time). Both give the same table, sized for its count;
// no line holds a CR or a Ctrl-Z; the list file is left as it was, and no
// channel or handle stays open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "picker/signature_list.h"
#include "platform/memory_file_system.h"
#include "support/whole_run.h"

namespace {

using kestrune::SignatureTable;
using kestrune::fuzz::require;
using kestrune::platform::FileHandle;
using kestrune::platform::MemoryFileSystem;

/// The in-memory file system, with every open file reported as a device.
class AsDevice final : public kestrune::platform::FileSystem {
 public:
  explicit AsDevice(MemoryFileSystem& files) : files_(files) {}

  FileHandle createFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode,
                        bool inheritHandle, std::uint32_t creationDisposition,
                        std::uint32_t flagsAndAttributes) override {
    return files_.createFile(name, desiredAccess, shareMode, inheritHandle, creationDisposition,
                             flagsAndAttributes);
  }
  std::uint32_t getFileType(FileHandle file) override {
    return files_.getFileType(file) == 0 ? 0 : kestrune::platform::FILE_KIND_CHAR;
  }
  std::uint64_t setFilePointer(FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override {
    return files_.setFilePointer(file, distance, moveMethod);
  }
  std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size) override {
    return files_.readFile(file, buffer, size);
  }
  std::uint32_t writeFile(FileHandle file, const void* bytes, std::uint32_t size) override {
    return files_.writeFile(file, bytes, size);
  }
  bool closeHandle(FileHandle file) override { return files_.closeHandle(file); }
  bool isSameFile(FileHandle file, const char* name) override {
    return files_.isSameFile(file, name);
  }
  std::uint32_t setErrorMode(std::uint32_t mode) override { return files_.setErrorMode(mode); }
  void setLastError(std::uint32_t code) override { files_.setLastError(code); }
  std::uint32_t getLastError() override { return files_.getLastError(); }

 private:
  MemoryFileSystem& files_;
};

struct Loaded {
  SignatureTable table;
  kestrune::RunError runError = 0;
};

Loaded load(MemoryFileSystem& memory, kestrune::platform::FileSystem& files) {
  kestrune::testing::TestPlatform run(80, 25, &files);
  Loaded loaded;
  kestrune::fuzz::requireNoExit(
      [&] { loaded.table = kestrune::loadSignatureList(run.run.channels); });
  loaded.runError = run.run.failures.runError;
  require(run.run.channels.table.open.empty());
  require(memory.openHandleCount() == 0);
  return loaded;
}

void requireLines(const kestrune::TextTable& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    require(lines[i].find_first_of("\r\x1a") == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem memory;
  memory.addFile(kestrune::LIST_FILE_NAME, bytes);

  const Loaded disk = load(memory, memory);
  const std::size_t entries =
      disk.table.count < 0 ? 0 : static_cast<std::size_t>(disk.table.count) + 1;
  require(disk.table.descriptions.size() == entries && disk.table.paths.size() == entries);
  requireLines(disk.table.descriptions);
  requireLines(disk.table.paths);

  AsDevice device(memory);
  const Loaded byByte = load(memory, device);
  require(byByte.table.count == disk.table.count);
  require(byByte.table.descriptions == disk.table.descriptions);
  require(byByte.table.paths == disk.table.paths);
  require(byByte.runError == disk.runError);

  require(memory.contents(kestrune::LIST_FILE_NAME) == bytes);
  return 0;
}
