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
#include "support/fault_file_system.h"
#include "support/memory_file_system.h"
#include "support/whole_run.h"

namespace {

using kestrune::SignatureTable;
using kestrune::fuzz::require;
using kestrune::platform::MemoryFileSystem;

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

  // The in-memory file system, with every open file reported as a device.
  kestrune::testing::FaultFileSystem device(memory);
  device.reportFileType(kestrune::platform::FILE_KIND_CHAR);
  const Loaded byByte = load(memory, device);
  require(byByte.table.count == disk.table.count);
  require(byByte.table.descriptions == disk.table.descriptions);
  require(byByte.table.paths == disk.table.paths);
  require(byByte.runError == disk.runError);

  require(memory.contents(kestrune::LIST_FILE_NAME) == bytes);
  return 0;
}
