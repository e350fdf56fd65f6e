// Opening a section file or the section list for reading.
#pragma once

#include <sys/types.h>

#include <string>

// Opens `path` for reading and gives the descriptor and the file's size. Only a regular file
// is read: a folder, FIFO, socket or device is refused with code 5, and nothing waits on it
// (a FIFO without a writer would block the open, a device may act on being opened). Raises
// EInOutError.
int OpenTextFile(const std::string& path, off_t& size);
