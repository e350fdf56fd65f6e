#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "ListService/ordering.h"
#include "glossary_files/glossary_files.h"
#include "glossary_files/line_cutter.h"
#include "glossary_files/open_text_file.h"
#include "glossary_files/read_errors.h"
#include "platform_core/file_descriptor.h"
#include "platform_core/in_out_error.h"
#include "platform_core/text_decoder.h"

namespace {

using glossary_detail::Raise;
using glossary_detail::RaiseTooLarge;

// Reads a section file whole into `items` (emptied once the file is open, Sect `sect`) and
// gives the characters that Windows-1250 could not hold (a UTF-8 or UTF-16 file). On a read
// error the complete lines read so far are kept, then the error is raised.
size_t ReadSectionText(TTLitems& items, const std::string& path, std::string sect,
                       size_t chunkBytes, const std::atomic<bool>* stop = nullptr) {
  off_t size = 0;
  TFileDescriptor file(OpenTextFile(path, size));
  items.Reset(std::move(sect));
  if (static_cast<uint64_t>(size) > TTLitems::MaxTextBytes) RaiseTooLarge(path);
  const size_t chunk = std::max<size_t>(chunkBytes, 1);
  std::string text;
  // Room for the whole file and one more chunk, so that the read that finds the end needs no
  // more room; a file that grows meanwhile makes the buffer grow.
  text.resize(static_cast<size_t>(size) + std::min(chunk, size_t{1} << 16) + TTLitems::Padding);
  size_t have = 0;
  for (;;) {
    if (text.size() - have < TTLitems::Padding + 1) text.resize(2 * text.size());
    const size_t room = std::min(chunk, text.size() - have - TTLitems::Padding - 1);
    const ssize_t got = file.Read(text.data() + have, room);
    if (got < 0) {
      const int err = errno;
      const size_t lastLine = std::string_view(text.data(), have).rfind('\n');
      size_t kept = lastLine == std::string_view::npos ? 0 : lastLine + 1;
      unicode_text::DecodeWholeFile(text, kept, TTLitems::Padding);
      items.AdoptFileText(std::move(text), kept);
      Raise(err, path);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return 0;  // no entries
    if (have > TTLitems::MaxTextBytes) RaiseTooLarge(path);
  }
  if (const int err = file.Close()) Raise(err, path);
  const size_t replaced = unicode_text::DecodeWholeFile(text, have, TTLitems::Padding);
  items.AdoptFileText(std::move(text), have);
  return replaced;
}

}  // namespace

TTLitems ReadSectionFile(const std::string& path, const std::string& sect, size_t chunkBytes,
                         size_t* replaced, const std::atomic<bool>* stop) {
  TTLitems items;
  const size_t count = ReadSectionText(items, path, sect, chunkBytes, stop);
  if (replaced != nullptr) *replaced = count;
  return items;
}

TTLitems LoadSection(const std::string& path, const std::string& sect, size_t* replaced) {
  TTLitems items = ReadSectionFile(path, sect, ReadChunkBytes, replaced);
  SortItems(items);
  return items;
}

size_t ReadLines(TTLarray& sections, const std::string& path, int index, size_t chunkBytes) {
  if (index >= 0) {
    TTLlist& section = sections[static_cast<size_t>(index)];
    return ReadSectionText(section.Items, path, section.Name, chunkBytes);
  }
  off_t size = 0;
  TFileDescriptor file(OpenTextFile(path, size));
  sections.clear();
  const size_t chunk = std::max<size_t>(chunkBytes, 1);
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(chunk);
  const auto add = [&](const std::string& line) { AddLine(sections, line, index); };
  TLineCutter cutter;
  TTextDecoder decoder;  // UTF-8 and UTF-16 files become Windows-1250 here
  for (;;) {
    const ssize_t got = file.Read(buffer.get(), chunk);
    if (got < 0) Raise(errno, path);  // what was appended so far stays
    if (got == 0) {
      const std::string_view rest = decoder.Finish();
      if (rest.empty() || cutter.Feed(rest, add)) cutter.Finish(add);
      break;
    }
    const std::string_view text =
        decoder.Feed(std::string_view(buffer.get(), static_cast<size_t>(got)));
    if (!text.empty() && !cutter.Feed(text, add)) break;
  }
  if (const int err = file.Close()) Raise(err, path);
  return decoder.Replaced();
}

void AddLine(TTLarray& sections, const std::string& line, int index) {
  // Reused from line to line; the fields are moved into the record, so each string is
  // allocated once, where it stays.
  thread_local TStringArray fields;
  if (index < 0) {
    fields.resize(4);
    SplitFields(line, fields, '\t');
    if (fields[2].empty()) return;
    sections.push_back(TTLlist{std::move(fields[0]),
                               std::move(fields[1]),
                               std::move(fields[2]),
                               std::move(fields[3]),
                               {}});
  } else {
    fields.resize(3);
    SplitFields(line, fields, '\t');
    TTLlist& section = sections[static_cast<size_t>(index)];
    if (section.Items.empty()) section.Items.Reset(section.Name);
    section.Items.push_back(
        TTLitem{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), section.Name});
  }
}
