/*
 * Keeps every directory, file and device as a shared Entry in one map keyed by folded path, and
 * every open handle in a second map with its key, entry, access, share mode and pointer. pathOf
 * turns a name into that key and its parent's key, or into a refusal code. checkOpen applies the
 * refusals in a fixed order before createFile makes a handle, and the seek, read and write calls
 * reach their handle through handleOf. Failures go through fail, which stores the code for
 * getLastError. Because handles share their Entry, bytes a test adds later show through handles
 * already open.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrune::platform {

namespace {

// A component longer than this many bytes is refused with FILENAME_EXCED_RANGE.
inline constexpr std::size_t LONGEST_COMPONENT = 255;
// Each folded component in a key is prefixed with this separator, so "Sub\New.txt" becomes
// "/sub/new.txt" and the root is "".
inline constexpr char SEPARATOR = '/';

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

/// Bytes Win32 refuses in a name. The wildcards are the file layer's to
/// refuse, but the OS refuses them as well.
bool isInvalidNameByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // The control-byte test comes first, because strchr would also match a zero byte against the
  // string's own terminator.
  return byte < 0x20 || std::strchr("\"<>|*?", c) != nullptr;
}

// Only ASCII letters are folded; bytes above 0x7F stay as they are.
std::string foldCase(std::string_view component) {
  std::string folded(component);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::vector<std::string_view> componentsOf(std::string_view name) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  // Uses <= so that the text after the last separator is taken too. A trailing separator yields an
  // empty component, which is skipped. Example: "a/./b/../c" gives a, c, and a ".." at the root is
  // dropped, so "../x" gives x.
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  return components;
}

/// Win32 drops the blanks and dots that end a file name.
std::string_view withoutTrailingBlanksAndDots(std::string_view component) {
  // Example: "new.txt. " becomes "new.txt". A name of only dots, such as "...", becomes empty and
  // is refused at the check on the last component.
  while (!component.empty() && (component.back() == ' ' || component.back() == '.'))
    component.remove_suffix(1);
  return component;
}

// Joins the first count components; a count of 0 gives "", the root's key.
std::string joined(const std::vector<std::string_view>& components, std::size_t count) {
  std::string key;
  for (std::size_t i = 0; i < count; ++i) {
    key += SEPARATOR;
    key += foldCase(components[i]);
  }
  return key;
}

bool reads(std::uint32_t access) {
  return (access & READ_ACCESS) != 0;
}
bool writes(std::uint32_t access) {
  return (access & WRITE_ACCESS) != 0;
}

}  // namespace

// The root lives under key "", so a name with one component has a parent.
MemoryFileSystem::MemoryFileSystem() {
  entries_[""] = std::make_shared<Entry>(Entry{EntryKind::directory, {}, false, false});
  addDevice("NUL");
}

MemoryFileSystem::Path MemoryFileSystem::pathOf(std::string_view name) {
  Path path;
  // The name is checked for bad bytes as a whole, before it is split.
  if (std::any_of(name.begin(), name.end(), isInvalidNameByte)) {
    path.refusal = os_error::INVALID_NAME;
    return path;
  }
  std::vector<std::string_view> components = componentsOf(name);
  if (components.empty()) {
    // The root, or no name at all: neither is a file to open.
    path.refusal = name.empty() ? os_error::PATH_NOT_FOUND : os_error::ACCESS_DENIED;
    return path;
  }
  // Only the last component is trimmed; inner ones keep their trailing blanks and dots.
  components.back() = withoutTrailingBlanksAndDots(components.back());
  for (const std::string_view component : components) {
    // The loop does not stop at a refusal, and the empty-name check below overwrites it. The keys
    // are still filled in for a refused name.
    if (component.size() > LONGEST_COMPONENT) path.refusal = os_error::FILENAME_EXCED_RANGE;
  }
  if (components.back().empty()) path.refusal = os_error::INVALID_NAME;
  path.key = joined(components, components.size());
  // For a name with one component, the parent key is "", the root.
  path.parentKey = joined(components, components.size() - 1);
  return path;
}

std::shared_ptr<MemoryFileSystem::Entry> MemoryFileSystem::find(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second;
}

std::uint32_t MemoryFileSystem::fail(std::uint32_t code) {
  lastError_ = code;
  return code;
}

bool MemoryFileSystem::sharingAllows(const std::string& key, std::uint32_t desiredAccess,
                                     std::uint32_t shareMode) const {
  // Checks each open handle on the same key both ways. For example, an open handle with share mode
  // 0 refuses any new open that reads or writes. An access with neither read nor write conflicts
  // with nothing.
  for (const auto& [handle, open] : handles_) {
    if (open.key != key) continue;
    const bool theyRefuseUs = (reads(desiredAccess) && !(open.shareMode & SHARE_READING)) ||
                              (writes(desiredAccess) && !(open.shareMode & SHARE_WRITING));
    const bool weRefuseThem = (reads(open.access) && !(shareMode & SHARE_READING)) ||
                              (writes(open.access) && !(shareMode & SHARE_WRITING));
    if (theyRefuseUs || weRefuseThem) return false;
  }
  return true;
}

std::uint32_t MemoryFileSystem::checkOpen(const Path& path, std::uint32_t desiredAccess,
                                          std::uint32_t shareMode,
                                          std::uint32_t creationDisposition) const {
  // The disposition is checked first, so an unknown one outranks a bad name. The order of the
  // checks below decides which code wins when several apply.
  if (creationDisposition != OPEN_ONLY_EXISTING && creationDisposition != OPEN_OR_CREATE)
    return os_error::INVALID_PARAMETER;
  if (path.refusal != 0) return path.refusal;
  const auto parent = find(path.parentKey);
  if (!parent || parent->kind != EntryKind::directory) return os_error::PATH_NOT_FOUND;
  const auto entry = find(path.key);
  // A missing file under OPEN_OR_CREATE passes with 0, which tells createFile to make it.
  if (!entry) return creationDisposition == OPEN_ONLY_EXISTING ? os_error::FILE_NOT_FOUND : 0;
  // Devices skip the access, read-only and sharing checks, so they open in any mode.
  if (entry->kind == EntryKind::device) return 0;
  if (entry->kind == EntryKind::directory || entry->forbidden) return os_error::ACCESS_DENIED;
  if (entry->readOnly && writes(desiredAccess)) return os_error::ACCESS_DENIED;
  if (!sharingAllows(path.key, desiredAccess, shareMode)) return os_error::SHARING_VIOLATION;
  return 0;
}

FileHandle MemoryFileSystem::createFile(const char* name, std::uint32_t desiredAccess,
                                        std::uint32_t shareMode, bool /*inheritHandle*/,
                                        std::uint32_t creationDisposition,
                                        std::uint32_t /*flagsAndAttributes*/) {
  const Path path = pathOf(name);
  const std::uint32_t refusal = checkOpen(path, desiredAccess, shareMode, creationDisposition);
  if (refusal != 0) {
    fail(refusal);
    // The handler runs after the last error is set. It may close the holding handle, but this open
    // still fails.
    if (refusal == os_error::SHARING_VIOLATION && sharingViolationHandler_)
      sharingViolationHandler_(name);
    return INVALID_FILE_HANDLE;
  }
  std::shared_ptr<Entry> entry = find(path.key);
  const bool existed = entry != nullptr;
  if (!existed) {
    entry = std::make_shared<Entry>();
    // checkOpen has already made sure the parent exists and is a directory.
    entries_[path.key] = entry;
  }
  // Handles start at 4 and step by 4, and are never reused, so a closed handle stays invalid.
  const FileHandle handle = nextHandle_;
  nextHandle_ += 4;
  handles_[handle] = OpenHandle{path.key, entry, desiredAccess, shareMode, 0};
  // A file newly made under OPEN_OR_CREATE, or any open under OPEN_ONLY_EXISTING, leaves SUCCESS.
  lastError_ = existed && creationDisposition == OPEN_OR_CREATE ? os_error::ALREADY_EXISTS
                                                                : os_error::SUCCESS;
  return handle;
}

MemoryFileSystem::OpenHandle* MemoryFileSystem::handleOf(FileHandle file) {
  const auto found = handles_.find(file);
  if (found != handles_.end()) return &found->second;
  fail(os_error::INVALID_HANDLE);
  return nullptr;
}

std::uint32_t MemoryFileSystem::getFileType(FileHandle file) {
  const OpenHandle* open = handleOf(file);
  if (!open) return FILE_KIND_UNKNOWN;
  // Directories never open, so an open entry is either a device or a file.
  return open->entry->kind == EntryKind::device ? FILE_KIND_CHAR : FILE_KIND_DISK;
}

std::uint64_t MemoryFileSystem::setFilePointer(FileHandle file, std::int64_t distance,
                                               std::uint32_t moveMethod) {
  OpenHandle* open = handleOf(file);
  if (!open) return INVALID_FILE_POINTER;
  // A device answers 0 without moving and without setting an error.
  if (open->entry->kind == EntryKind::device) return 0;
  std::int64_t base = 0;
  // The base is worked out before the method is checked, and an unknown method is refused just
  // after. Example: on a 10-byte file, SEEK_FROM_END with -4 gives 6, while -11 fails with
  // NEGATIVE_SEEK.
  if (moveMethod == SEEK_FROM_CURRENT) base = static_cast<std::int64_t>(open->pointer);
  if (moveMethod == SEEK_FROM_END) base = static_cast<std::int64_t>(open->entry->bytes.size());
  if (moveMethod != SEEK_FROM_BEGIN && moveMethod != SEEK_FROM_CURRENT &&
      moveMethod != SEEK_FROM_END) {
    fail(os_error::INVALID_PARAMETER);
    return INVALID_FILE_POINTER;
  }
  if (distance < -base) {
    fail(os_error::NEGATIVE_SEEK);
    return INVALID_FILE_POINTER;
  }
  open->pointer = static_cast<std::uint64_t>(base + distance);
  return open->pointer;
}

std::uint32_t MemoryFileSystem::readFile(FileHandle file, void* buffer, std::uint32_t size) {
  OpenHandle* open = handleOf(file);
  if (!open) return 0;
  if (!reads(open->access)) {
    fail(os_error::ACCESS_DENIED);
    return 0;
  }
  std::string& bytes = open->entry->bytes;
  // A device's reads remove bytes from the front of its input. Since the Entry is shared, every
  // handle on the device draws from one input.
  if (open->entry->kind == EntryKind::device) {
    const std::size_t count = std::min<std::size_t>(size, bytes.size());
    std::memcpy(buffer, bytes.data(), count);
    bytes.erase(0, count);
    return static_cast<std::uint32_t>(count);
  }
  // At or past the end, the read gives 0 bytes and leaves the last error unchanged.
  if (open->pointer >= bytes.size()) return 0;
  const auto count =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(size, bytes.size() - open->pointer));
  std::memcpy(buffer, bytes.data() + open->pointer, count);
  open->pointer += count;
  return count;
}

std::uint32_t MemoryFileSystem::writeFile(FileHandle file, const void* bytes, std::uint32_t size) {
  OpenHandle* open = handleOf(file);
  if (!open) return 0;
  if (!writes(open->access)) {
    fail(os_error::ACCESS_DENIED);
    return 0;
  }
  // A device reports every byte written and keeps none of them.
  if (open->entry->kind == EntryKind::device) return size;
  std::string& data = open->entry->bytes;
  const std::uint64_t end = open->pointer + size;
  const std::uint64_t growth = end > data.size() ? end - data.size() : 0;
  std::uint32_t count = size;
  // Example: 10 bytes, pointer at 8, a 6-byte write, 1 byte free. The end is 14 and the growth 4,
  // which is more than 1. The room is 11, so 3 bytes are written and the free space drops to 0.
  if (growth > freeSpace_) {
    const std::uint64_t room = data.size() + freeSpace_;
    count = room > open->pointer ? static_cast<std::uint32_t>(room - open->pointer) : 0;
  }
  // A write of 0 bytes passes and changes nothing. A pointer past the room also gives a count of
  // 0, and so DISK_FULL.
  if (count == 0 && size > 0) {
    fail(os_error::DISK_FULL);
    return 0;
  }
  const std::uint64_t newEnd = open->pointer + count;
  // A file that grows past what this process can address is a lack of
  // memory, never a write cut short (it matters on 32-bit targets).
  if (newEnd > data.max_size()) {
    fail(os_error::NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Growth, including any gap before the pointer, is charged to the free space. resize fills that
  // gap with zero bytes.
  if (newEnd > data.size()) {
    freeSpace_ -= newEnd - data.size();
    data.resize(static_cast<std::size_t>(newEnd), '\0');
  }
  data.replace(static_cast<std::size_t>(open->pointer), count, static_cast<const char*>(bytes),
               count);
  open->pointer = newEnd;
  return count;
}

bool MemoryFileSystem::closeHandle(FileHandle file) {
  // erase returns 1 only when the handle was open; on success the last error is left as it was.
  if (handles_.erase(file) == 1) return true;
  fail(os_error::INVALID_HANDLE);
  return false;
}

bool MemoryFileSystem::isSameFile(FileHandle file, const char* name) {
  const auto open = handles_.find(file);
  const Path path = pathOf(name);
  if (open == handles_.end() || path.refusal != 0) return false;
  // Entries are compared by pointer, so any spelling that folds to the same key matches. Refused
  // names and handles that are not open give false, without setting an error.
  return find(path.key) == open->second.entry;
}

std::uint32_t MemoryFileSystem::setErrorMode(std::uint32_t mode) {
  const std::uint32_t previous = errorMode_;
  // The mode is only stored; no other call here reads it.
  errorMode_ = mode;
  return previous;
}

// ---- setting up and looking at the contents

std::shared_ptr<MemoryFileSystem::Entry> MemoryFileSystem::add(std::string_view name,
                                                               EntryKind kind) {
  // Names are not checked for bad bytes here. An empty list returns the root, whose kind is left
  // as it is.
  std::vector<std::string_view> components = componentsOf(name);
  if (components.empty()) return entries_[""];
  components.back() = withoutTrailingBlanksAndDots(components.back());
  for (std::size_t depth = 1; depth < components.size(); ++depth) {
    std::shared_ptr<Entry>& directory = entries_[joined(components, depth)];
    // A missing directory on the way is made, and a file or device standing in its place is
    // replaced. Handles open on the replaced entry keep the old one.
    if (!directory || directory->kind != EntryKind::directory)
      directory = std::make_shared<Entry>(Entry{EntryKind::directory, {}, false, false});
  }
  std::shared_ptr<Entry>& entry = entries_[joined(components, components.size())];
  // An existing entry is kept, along with its flags, so handles open on it see the new kind and
  // bytes.
  if (!entry) entry = std::make_shared<Entry>();
  entry->kind = kind;
  return entry;
}

void MemoryFileSystem::addFile(std::string_view name, std::string_view bytes) {
  add(name, EntryKind::file)->bytes.assign(bytes);
}

void MemoryFileSystem::addDirectory(std::string_view name) {
  add(name, EntryKind::directory);
}

void MemoryFileSystem::addDevice(std::string_view name, std::string_view input) {
  add(name, EntryKind::device)->bytes.assign(input);
}

void MemoryFileSystem::forbid(std::string_view name) {
  // A name with no entry is ignored.
  if (const auto entry = find(pathOf(name).key)) entry->forbidden = true;
}

void MemoryFileSystem::setReadOnly(std::string_view name, bool readOnly) {
  if (const auto entry = find(pathOf(name).key)) entry->readOnly = readOnly;
}

bool MemoryFileSystem::exists(std::string_view name) const {
  const Path path = pathOf(name);
  return path.refusal == 0 && find(path.key) != nullptr;
}

bool MemoryFileSystem::isFile(std::string_view name) const {
  const Path path = pathOf(name);
  const auto entry = path.refusal == 0 ? find(path.key) : nullptr;
  return entry && entry->kind == EntryKind::file;
}

std::string MemoryFileSystem::contents(std::string_view name) const {
  // Looks the name up a second time once isFile has confirmed that it is a file.
  return isFile(name) ? find(pathOf(name).key)->bytes : std::string();
}

std::size_t MemoryFileSystem::entryCount() const {
  // The root and "NUL" are made by the constructor, and nothing here removes an entry, so the
  // count never goes below 2.
  return entries_.size() - 2;
}

}  // namespace kestrune::platform
