// Reading a file whole and replacing it so that a reader finds either its old or its new bytes,
// never a mix: the one home of the program's file writes (the settings file, the substitute
// section list).
//
// A replace follows a symbolic link at the path to the file it names and replaces that file in
// its own folder. An existing file that cannot be opened for writing (read-only, a folder, not
// a regular file) is refused and stays as it is. The new bytes go to a temporary file beside the
// target, are synced to disk and renamed over the target, and the folder is synced so that the
// rename lasts. When the folder does not let us make a temporary file but the target itself is
// writable, the target is rewritten in place instead; should that fail, its old bytes are put
// back. Each replace first removes temporary files of its own naming that a writer left behind
// when it was killed, and nothing else.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform_core/file_descriptor.h"

// The result of ReadWholeFile: Error is 0 or the errno that stopped it (ENOENT or ENOTDIR for
// a missing file, EISDIR for a folder, EPERM for anything else that is not a regular file).
struct TFileBytes {
  int Error = 0;
  std::string Bytes;
};

// The whole content of the regular file at `path`. Never waits for a FIFO's writer.
TFileBytes ReadWholeFile(const std::string& path);

// Replaces the content of the file at `path` with `bytes`, or creates it (its folder must
// exist), by the rules above. 0 when done, otherwise the errno of the step that failed; the
// file then holds its old bytes and no temporary file is left, except after a failed sync of
// the folder: the new file is in place then, but the rename may not outlast a power cut.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Test seam: the steps of a replace that a test can make fail.
enum class TAtomicStep {
  CreateTemp,  // making the temporary file (fails as an unwritable folder does)
  Write,       // writing it
  Sync,        // syncing it to disk
  Rename,      // renaming it over the target
  InPlace,     // syncing the target after it was rewritten in place
};
// When set, called before each step; returning true makes that step fail as the system would.
void SetAtomicFileFaultHook(std::function<bool(TAtomicStep)> hook);

// Test seam: the system calls by which a replace opens, writes, syncs and renames, so that a
// test can see the calls made and their order, or fail one.
struct TAtomicSyscalls {
  std::function<int(const char* path, int flags, mode_t mode)> Open;
  std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> Pwrite;
  std::function<int(int fd)> Fsync;
  std::function<int(const char* from, const char* to)> Rename;
};
// The system's own calls.
TAtomicSyscalls SystemAtomicSyscalls();
// The calls every replace makes from now on.
void SetAtomicSyscalls(TAtomicSyscalls calls);
