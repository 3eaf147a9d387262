// POSIX only: the terminal brought up to date before every file call.
#include "platform/posix/repainting_file_system.h"

namespace kestrune::platform {

FileHandle RepaintingFileSystem::createFile(const char* name, std::uint32_t desiredAccess,
                                            std::uint32_t shareMode, bool inheritHandle,
                                            std::uint32_t creationDisposition,
                                            std::uint32_t flagsAndAttributes) {
  // The repaint's result is ignored: a failed terminal write still lets the file call run, and an
  // open that waits, as on a FIFO with no writer yet, finds the screen already current.
  screen_.repaint();
  return files_.createFile(name, desiredAccess, shareMode, inheritHandle, creationDisposition,
                           flagsAndAttributes);
}

std::uint32_t RepaintingFileSystem::getFileType(FileHandle file) {
  screen_.repaint();
  return files_.getFileType(file);
}

std::uint64_t RepaintingFileSystem::setFilePointer(FileHandle file, std::int64_t distance,
                                                   std::uint32_t moveMethod) {
  screen_.repaint();
  return files_.setFilePointer(file, distance, moveMethod);
}

std::uint32_t RepaintingFileSystem::readFile(FileHandle file, void* buffer, std::uint32_t size) {
  // A read from a pipe or a slow mount may block until data comes, so the picture is brought up to
  // date before the read rather than after it.
  screen_.repaint();
  return files_.readFile(file, buffer, size);
}

std::uint32_t RepaintingFileSystem::writeFile(FileHandle file, const void* bytes,
                                              std::uint32_t size) {
  screen_.repaint();
  return files_.writeFile(file, bytes, size);
}

bool RepaintingFileSystem::closeHandle(FileHandle file) {
  screen_.repaint();
  return files_.closeHandle(file);
}

bool RepaintingFileSystem::isSameFile(FileHandle file, const char* name) {
  screen_.repaint();
  return files_.isSameFile(file, name);
}

std::uint32_t RepaintingFileSystem::setErrorMode(std::uint32_t mode) {
  screen_.repaint();
  return files_.setErrorMode(mode);
}

void RepaintingFileSystem::setLastError(std::uint32_t code) {
  // Even the calls that only set or read the last error repaint, so every call made through this
  // object shows the screen first, with no exception a caller must remember.
  screen_.repaint();
  files_.setLastError(code);
}

std::uint32_t RepaintingFileSystem::getLastError() {
  screen_.repaint();
  return files_.getLastError();
}

}  // namespace kestrune::platform
