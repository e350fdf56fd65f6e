#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp1250.h"

namespace {

// ---- Lines of the file ----

enum class TEol : uint8_t { None, Lf, Cr, CrLf };
enum class TKind : uint8_t { Blank, Comment, Header, Key, Other };

struct TLine {
  std::string_view Text;  // without its line end; never holds CR or LF
  TEol Eol;
  TKind Kind;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

TKind Classify(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size()) return TKind::Blank;
  if (text[i] == '[') return TKind::Header;
  if (text[i] == ';') return TKind::Comment;
  return text.find('=', i) == std::string_view::npos ? TKind::Other : TKind::Key;
}

// The name inside "[ ]": up to the first "]", or to the line's end when there is none.
std::string_view HeaderName(std::string_view text) {
  const size_t open = text.find('[');
  const size_t close = text.find(']', open + 1);
  return Trim(text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
}

std::string_view KeyName(std::string_view text) { return Trim(text.substr(0, text.find('='))); }

std::string_view KeyValue(std::string_view text) {
  std::string_view v = Trim(text.substr(text.find('=') + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

std::string_view EolBytes(TEol eol) {
  switch (eol) {
    case TEol::Lf:
      return "\n";
    case TEol::Cr:
      return "\r";
    case TEol::CrLf:
      return "\r\n";
    case TEol::None:
      break;
  }
  return "";
}

// Appends the lines of `bytes` to `out`; an unterminated last piece gets TEol::None.
void SplitLines(std::string_view bytes, std::vector<TLine>& out) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\n' && *q != '\r') ++q;
    const std::string_view text(p, static_cast<size_t>(q - p));
    TEol eol = TEol::None;
    if (q < end) {
      if (*q == '\n') {
        eol = TEol::Lf;
        ++q;
      } else if (q + 1 < end && q[1] == '\n') {
        eol = TEol::CrLf;
        q += 2;
      } else {
        eol = TEol::Cr;
        ++q;
      }
    }
    out.push_back({text, eol, Classify(text)});
    p = q;
  }
}

std::string Lower(std::string_view name) { return cp1250::ToLower(name); }

const std::array<uint8_t, 256>& LowerTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = cp1250::ToLower(static_cast<uint8_t>(b));
    return t;
  }();
  return table;
}

// A hash of a name that ignores letter case.
uint32_t NameHash(std::string_view name) {
  const auto& lower = LowerTable();
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ lower[static_cast<uint8_t>(c)]) * 16777619u;
  return h;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& lower = LowerTable();
  for (size_t i = 0; i < a.size(); ++i)
    if (lower[static_cast<uint8_t>(a[i])] != lower[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

// ---- The file's text, parsed once, edited in place ----

// The lines of the file and an index of its sections, numbered in file order. The index
// follows the ordinary edits (a value replaced, a key added, a section appended or erased), so
// a save over a huge file never indexes it again; only text that breaks into unusual lines (a
// name or value holding a line end) makes it start over.
class TProfileText {
 public:
  explicit TProfileText(std::string bytes) : Source(std::move(bytes)) {
    Lines.reserve(static_cast<size_t>(std::count(Source.begin(), Source.end(), '\n')) + 1);
    SplitLines(Source, Lines);
    FindHeaders();
  }
  TProfileText(const TProfileText&) = delete;
  TProfileText& operator=(const TProfileText&) = delete;

  // The value of the first `key` of the first `section`.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const {
    const std::optional<size_t> s = SectionNumber(section);
    if (!s) return std::nullopt;
    const std::optional<size_t> line = FindKey(*s, key);
    if (!line) return std::nullopt;
    return KeyValue(Lines[*line].Text);
  }

  void Write(std::string_view section, std::string_view key, std::string_view value) {
    const std::optional<size_t> s = SectionNumber(section);
    if (!s) return AppendSection(section, key, value);
    if (const std::optional<size_t> line = FindKey(*s, key)) return ReplaceValue(*line, value);
    AddKey(*s, key, value);
  }

  void Erase(std::string_view section) {
    const std::optional<size_t> found = SectionNumber(section);
    if (!found) return;
    const size_t s = *found;
    const size_t header = Headers[s];
    const std::string name = Lower(HeaderName(Lines[header].Text));
    // Only the header and the key lines go; comments and anything else stay in place.
    const auto first = Lines.begin() + static_cast<ptrdiff_t>(header);
    const auto last = Lines.begin() + static_cast<ptrdiff_t>(EndLine(s));
    const auto kept = std::remove_if(first, last, [](const TLine& l) {
      return l.Kind == TKind::Header || l.Kind == TKind::Key;
    });
    const auto removed = static_cast<size_t>(last - kept);
    Lines.erase(kept, last);
    EverChanged = true;

    Headers.erase(Headers.begin() + static_cast<ptrdiff_t>(s));
    for (size_t t = s; t < Headers.size(); ++t) Headers[t] -= removed;
    std::unordered_map<size_t, TSectionIndex> sections;
    for (auto& [t, index] : Sections)
      if (t != s) sections.emplace(t > s ? t - 1 : t, std::move(index));
    Sections.swap(sections);
    if (NamesIndexed) {
      FirstByName.erase(name);
      for (auto& entry : FirstByName)
        if (entry.second > s) --entry.second;
      // A later section of the same name is the one that reads now.
      for (size_t t = s; t < Headers.size(); ++t) {
        if (SameName(HeaderName(Lines[Headers[t]].Text), name)) {
          FirstByName.emplace(name, t);
          break;
        }
      }
    }
  }

  std::string Bytes() const {
    size_t size = 0;
    for (const TLine& l : Lines) size += l.Text.size() + EolBytes(l.Eol).size();
    std::string out;
    out.reserve(size);
    for (const TLine& l : Lines) out.append(l.Text).append(EolBytes(l.Eol));
    return out;
  }

  bool Modified() const { return EverChanged; }

 private:
  struct TSectionIndex {
    size_t LastKey = 0;  // the last key line's distance from the header; 0 when none
    size_t KeyCount = 0;
    // Open addressing over the first key line of each name: (hash << 32) | distance from the
    // header, 0 for a free slot. Flat, so a section of millions of keys indexes quickly.
    std::vector<uint64_t> Keys;
  };

  size_t EndLine(size_t s) const { return s + 1 < Headers.size() ? Headers[s + 1] : Lines.size(); }

  void FindHeaders() {
    Headers.clear();
    for (size_t i = 0; i < Lines.size(); ++i)
      if (Lines[i].Kind == TKind::Header) Headers.push_back(i);
    NamesIndexed = false;
    FirstByName.clear();
    Sections.clear();
  }

  // The number of the first section of that name.
  std::optional<size_t> SectionNumber(std::string_view name) const {
    if (!NamesIndexed) {
      for (size_t s = 0; s < Headers.size(); ++s)
        FirstByName.try_emplace(Lower(HeaderName(Lines[Headers[s]].Text)), s);
      NamesIndexed = true;
    }
    const auto it = FirstByName.find(Lower(Trim(name)));
    if (it == FirstByName.end()) return std::nullopt;
    return it->second;
  }

  // The key index of section `s`, built at its first use.
  TSectionIndex& Index(size_t s) const {
    auto [it, fresh] = Sections.try_emplace(s);
    if (fresh) BuildIndex(s, it->second);
    return it->second;
  }

  void BuildIndex(size_t s, TSectionIndex& index) const {
    const size_t header = Headers[s];
    const size_t end = EndLine(s);
    index.KeyCount = 0;
    index.LastKey = 0;
    for (size_t i = header + 1; i < end; ++i) {
      if (Lines[i].Kind != TKind::Key) continue;
      ++index.KeyCount;
      index.LastKey = i - header;
    }
    size_t slots = 8;
    while (slots < 2 * index.KeyCount) slots *= 2;
    index.Keys.assign(slots, 0);
    for (size_t i = header + 1; i < end; ++i)
      if (Lines[i].Kind == TKind::Key) AddToTable(index, header, i - header);
  }

  // Enters a key line in the table unless an earlier line has its name.
  void AddToTable(TSectionIndex& index, size_t header, size_t distance) const {
    const std::string_view name = KeyName(Lines[header + distance].Text);
    const uint32_t hash = NameHash(name);
    const size_t mask = index.Keys.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      uint64_t& entry = index.Keys[slot];
      if (entry == 0) {
        entry = (uint64_t{hash} << 32) | distance;
        return;
      }
      const size_t other = header + static_cast<uint32_t>(entry);
      if (entry >> 32 == hash && SameName(KeyName(Lines[other].Text), name)) return;
    }
  }

  // The line of the first key of that name in section `s`.
  std::optional<size_t> FindKey(size_t s, std::string_view key) const {
    key = Trim(key);  // as in the file, so a name written with blanks reads back
    const TSectionIndex& index = Index(s);
    const size_t header = Headers[s];
    const uint32_t hash = NameHash(key);
    const size_t mask = index.Keys.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint64_t entry = index.Keys[slot];
      if (entry == 0) return std::nullopt;
      const size_t line = header + static_cast<uint32_t>(entry);
      if (entry >> 32 == hash && SameName(KeyName(Lines[line].Text), key)) return line;
    }
  }

  // The lines of `bytes`, kept alive by this object.
  std::vector<TLine> Own(std::string bytes) {
    std::vector<TLine> lines;
    SplitLines(Owned.emplace_back(std::move(bytes)), lines);
    return lines;
  }

  void Splice(size_t at, size_t count, const std::vector<TLine>& lines) {
    const auto pos = Lines.begin() + static_cast<ptrdiff_t>(at);
    Lines.erase(pos, pos + static_cast<ptrdiff_t>(count));
    Lines.insert(Lines.begin() + static_cast<ptrdiff_t>(at), lines.begin(), lines.end());
    EverChanged = true;
  }

  // Gives the line that follows `at - 1` its own line end when it had none.
  void EndLineBefore(size_t at) {
    if (at > 0 && Lines[at - 1].Eol == TEol::None) Lines[at - 1].Eol = TEol::CrLf;
  }

  // The key keeps its spelling and the line its line end.
  void ReplaceValue(size_t line, std::string_view value) {
    const TLine old = Lines[line];
    std::string text(KeyName(old.Text));
    text.append("=").append(value);
    if (text == old.Text) return;
    text.append(EolBytes(old.Eol));
    const std::vector<TLine> fresh = Own(std::move(text));
    Splice(line, 1, fresh);
    // Still one key line of the same name: the index holds.
    if (fresh.size() != 1 || fresh[0].Kind != TKind::Key) FindHeaders();
  }

  // A new key right after the last key line of section `s`.
  void AddKey(size_t s, std::string_view key, std::string_view value) {
    const size_t header = Headers[s];
    TSectionIndex& index = Index(s);
    const size_t at = header + index.LastKey + 1;
    std::string text(key);
    text.append("=").append(value).append("\r\n");
    const std::vector<TLine> fresh = Own(std::move(text));
    EndLineBefore(at);
    Splice(at, 0, fresh);
    size_t keys = 0;
    for (const TLine& l : fresh) {
      if (l.Kind == TKind::Header) return FindHeaders();
      if (l.Kind == TKind::Key) ++keys;
    }
    for (size_t t = s + 1; t < Headers.size(); ++t) Headers[t] += fresh.size();
    if (2 * (index.KeyCount + keys) > index.Keys.size()) return BuildIndex(s, index);
    for (size_t j = 0; j < fresh.size(); ++j) {
      if (fresh[j].Kind != TKind::Key) continue;
      ++index.KeyCount;
      index.LastKey = at + j - header;
      AddToTable(index, header, index.LastKey);
    }
  }

  // A new section at the end of the file.
  void AppendSection(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = "[";
    text.append(section).append("]\r\n").append(key).append("=").append(value).append("\r\n");
    const std::vector<TLine> fresh = Own(std::move(text));
    const size_t at = Lines.size();
    EndLineBefore(at);
    Splice(at, 0, fresh);
    // The text opens with a header, so nothing of it joins the section before.
    for (size_t j = 0; j < fresh.size(); ++j) {
      if (fresh[j].Kind != TKind::Header) continue;
      if (NamesIndexed) FirstByName.try_emplace(Lower(HeaderName(fresh[j].Text)), Headers.size());
      Headers.push_back(at + j);
    }
  }

  const std::string Source;
  std::deque<std::string> Owned;  // text of edited lines; a deque never moves its elements
  std::vector<TLine> Lines;
  std::vector<size_t> Headers;  // the header lines, in order: section s starts at Headers[s]
  bool EverChanged = false;
  mutable bool NamesIndexed = false;
  mutable std::unordered_map<std::string, size_t> FirstByName;  // lower-case name -> section
  mutable std::unordered_map<size_t, TSectionIndex> Sections;   // section -> its key index
};

// ---- The file on disk ----

struct TLoaded {
  bool Readable = true;  // false: it exists but cannot be read (a folder, an I/O error)
  std::string Bytes;
};

TLoaded LoadFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {errno == ENOENT || errno == ENOTDIR, {}};
  TLoaded loaded;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {false, {}};
  }
  std::string& bytes = loaded.Bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  char more[4096];
  for (;;) {
    // The size from fstat first, then whatever the file grew by since.
    const bool inPlace = got < bytes.size();
    const ssize_t n = inPlace ? ::read(fd, bytes.data() + got, bytes.size() - got)
                              : ::read(fd, more, sizeof more);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return {false, {}};
    }
    if (n == 0) break;
    if (!inPlace) bytes.append(more, static_cast<size_t>(n));
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return loaded;
}

std::function<bool(TIniWriteStep)>& FaultHook() {
  static std::function<bool(TIniWriteStep)> hook;
  return hook;
}

bool Fails(TIniWriteStep step) {
  const auto& hook = FaultHook();
  return hook && hook(step);
}

std::string TempPathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)) +
         "_" + std::to_string(tick % 1000000);
}

// Writes `bytes` to a new file beside `path` and renames it over `path`. On failure nothing of
// the new file is left and `path` is untouched.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  if (Fails(TIniWriteStep::CreateTemp)) return false;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempPathFor(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = !Fails(TIniWriteStep::Write);
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // Keep the permissions of the file we replace.
  struct stat st {};
  if (ok && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ok && !Fails(TIniWriteStep::Sync) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && !Fails(TIniWriteStep::Rename) && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; the new file is in place either way.
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

std::string FullPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  cwd.resize(cwd.find('\0'));
  return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

std::string Cut(std::string_view text, size_t bufferSize) {
  return std::string(text.substr(0, bufferSize == 0 ? 0 : bufferSize - 1));
}

struct TPendingOp {
  bool Erase = false;
  std::string Section;
  std::string Key;
  std::string Value;
};

void Apply(TProfileText& text, const TPendingOp& op) {
  if (op.Erase)
    text.Erase(op.Section);
  else
    text.Write(op.Section, op.Key, op.Value);
}

// Applies `op` to the file as it is now and writes it back atomically.
bool EditFile(const std::string& fileName, const TPendingOp& op) {
  TLoaded loaded = LoadFile(fileName);
  if (!loaded.Readable) return false;
  TProfileText text(std::move(loaded.Bytes));
  Apply(text, op);
  return !text.Modified() || ReplaceFile(fileName, text.Bytes());
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const std::string& fileName) {
  const TProfileText text(LoadFile(fileName).Bytes);
  return Cut(text.Find(section, key).value_or(defaultValue), bufferSize);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
  return EditFile(fileName, {false, std::string(section), std::string(key), std::string(value)});
}

bool ErasePrivateProfileSection(std::string_view section, const std::string& fileName) {
  return EditFile(fileName, {true, std::string(section), {}, {}});
}

int32_t IniTextToInt(std::string_view text, int32_t defaultValue) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return defaultValue;

  if (hex) {
    uint32_t value = 0;
    int significant = 0;
    for (; i < n; ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return defaultValue;
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return defaultValue;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
  }

  uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return defaultValue;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 2147483648ull) return defaultValue;
  }
  if (!negative && value > 2147483647ull) return defaultValue;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}

struct TIniFile::TImpl {
  std::unique_ptr<TProfileText> Text;  // read at the first access
  std::vector<TPendingOp> Pending;

  TProfileText& Get(const std::string& fileName) {
    if (!Text) Text = std::make_unique<TProfileText>(LoadFile(fileName).Bytes);
    return *Text;
  }
};

TIniFile::TIniFile(std::string fileName)
    : Name(std::move(fileName)), Impl(std::make_unique<TImpl>()) {}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return Cut(Impl->Get(Name).Find(section, key).value_or(defaultValue), kIniStringBuffer);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t defaultValue) const {
  const std::optional<std::string_view> value = Impl->Get(Name).Find(section, key);
  if (!value) return defaultValue;
  return IniTextToInt(value->substr(0, kIniStringBuffer - 1), defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  TPendingOp op{false, std::string(section), std::string(key), std::string(value)};
  Apply(Impl->Get(Name), op);
  Impl->Pending.push_back(std::move(op));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(std::string_view section) {
  TPendingOp op{true, std::string(section), {}, {}};
  Apply(Impl->Get(Name), op);
  Impl->Pending.push_back(std::move(op));
}

void TIniFile::Flush() {
  if (Impl->Pending.empty()) return;
  // Replayed on the file as it is now, so what others wrote since we read it survives.
  TLoaded loaded = LoadFile(Name);
  if (!loaded.Readable) throw EIniFileException("Unable to write to " + FullPath(Name));
  Impl->Text.reset();  // a huge file is held once, not twice
  Impl->Text = std::make_unique<TProfileText>(std::move(loaded.Bytes));
  for (const TPendingOp& op : Impl->Pending) Apply(*Impl->Text, op);
  // On failure the changes stay pending and the reads go on seeing them.
  if (Impl->Text->Modified() && !ReplaceFile(Name, Impl->Text->Bytes()))
    throw EIniFileException("Unable to write to " + FullPath(Name));
  Impl->Pending.clear();
}

void SetIniWriteFaultHook(std::function<bool(TIniWriteStep)> hook) {
  FaultHook() = std::move(hook);
}
