#include "StlText.h"

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "StlNumbering.h"
#include "worker_threads.h"

namespace qmx::stl {
namespace {

// A text is read in pieces of about this size, each by a worker of its own; a smaller text
// is read by one.
constexpr uint64_t kBytesPerPiece = uint64_t(48) << 20;
// Bytes read between two reports of progress (and looks at the cancel flag).
constexpr uint64_t kReportEvery = uint64_t(1) << 20;

// Blanks, tabs, line feeds, carriage returns (and the vertical tab and form feed that a
// stream's words were always split at).
inline bool isSeparator(unsigned char c) { return c <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r')); }

// A keyword compared without regard to case; `lower` is in lower-case letters.
bool isKeyword(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((static_cast<unsigned char>(word[i]) | 0x20) != static_cast<unsigned char>(lower[i])) return false;
  return true;
}

// A word of the file as a message shows it: quoted, cut short, unprintable bytes as '?'.
std::string shown(std::string_view word) {
  constexpr size_t kShown = 40;
  std::string text = "'";
  for (size_t i = 0; i < word.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (word.size() > kShown) text += "...";
  return text + "'";
}

// A number of the text as the classic locale writes it: std::from_chars, and for the forms it
// leaves to strtod (a leading '+', hexadecimal, magnitudes past the double range) strtod in the
// "C" locale, so that every number reads as it always did, whatever locale the host set.
bool readNumber(std::string_view word, double& value) {
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error == std::errc() && stop == end) return true;
  static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", nullptr);
  if (classic == nullptr || word.empty() || word.size() > 1024) return false;
  const std::string text(word);
  char* parsed = nullptr;
  value = ::strtod_l(text.c_str(), &parsed, classic);
  return parsed == text.c_str() + text.size();
}

// The words of a file's text from an offset on, read a block at a time through a buffer of
// their own: a word is handed out where it was read, and stays valid until the next word is
// asked for. Words are separated by any run of separators; a line ends at a line feed, a
// carriage return, or both together.
class TextWords {
 public:
  TextWords(int file, uint64_t from, uint64_t size)
      : m_file(file), m_size(size), m_buffer(std::make_unique_for_overwrite<char[]>(kBuffer)), m_base(from),
        m_offset(from) {
    m_at = m_end = m_buffer.get();
  }

  // The next word; empty at the end of the text or when the text cannot be read (status()).
  std::string_view word() {
    m_newLine = false;
    for (;;) {
      for (; m_at < m_end; ++m_at) {
        const auto c = static_cast<unsigned char>(*m_at);
        if (!isSeparator(c)) {
          m_cr = false;
          m_wordLine = m_line;
          return rest();
        }
        if (c == '\n') {
          if (!m_cr) ++m_line;
          m_cr = false;
          m_newLine = true;
        } else if (c == '\r') {
          ++m_line;
          m_cr = true;
          m_newLine = true;
        } else {
          m_cr = false;
        }
      }
      if (!fill(m_end)) return {};
    }
  }
  // Whether a line ended between the last word and the one before.
  bool newLine() const { return m_newLine; }
  // The line of the last word, from 1 (at the end of the text, still the last word's).
  uint64_t line() const { return m_wordLine; }
  // The file's offset of the word handed out last, and of the next byte.
  uint64_t offsetOf(std::string_view word) const { return m_base + static_cast<uint64_t>(word.data() - m_buffer.get()); }
  uint64_t position() const { return m_base + static_cast<uint64_t>(m_at - m_buffer.get()); }
  QMXStatus status() const { return m_status; }
  const std::string& failure() const { return m_failure; }

 private:
  static constexpr size_t kBuffer = size_t(1) << 20;

  // The word that starts at m_at, read on past the buffer's end.
  std::string_view rest() {
    const char* p = m_at;
    for (;;) {
      while (p < m_end && !isSeparator(static_cast<unsigned char>(*p))) ++p;
      if (p < m_end || m_offset >= m_size) break;
      const ptrdiff_t scanned = p - m_at;
      if (!fill(m_at)) break;  // the text ends with this word, or cannot be read further
      p = m_at + scanned;
    }
    const std::string_view word(m_at, static_cast<size_t>(p - m_at));
    m_at = p;
    return word;
  }

  // Reads the next block behind the bytes from `keep` on, which move to the buffer's start.
  // False at the end of the file or on a read error.
  bool fill(const char* keep) {
    if (m_status != QMX_SUCCESS || m_offset >= m_size) return false;
    const size_t kept = static_cast<size_t>(m_end - keep);
    if (kept == kBuffer) return fail(QMX_BAD_FILE, "line " + std::to_string(m_wordLine) + ": a word of more than 1 MiB");
    m_base += static_cast<uint64_t>(keep - m_buffer.get());
    std::memmove(m_buffer.get(), keep, kept);
    m_at = m_buffer.get() + (m_at - keep);
    m_end = m_buffer.get() + kept;
    const size_t room = static_cast<size_t>(std::min<uint64_t>(kBuffer - kept, m_size - m_offset));
    size_t got = 0;
    while (got < room) {
      const ssize_t n = ::pread(m_file, m_buffer.get() + kept + got, room - got, static_cast<off_t>(m_offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(QMX_FILE_ERROR, std::string("cannot read the file: ") + std::strerror(errno));
      if (n == 0) return fail(QMX_FILE_ERROR, "cannot read the file: it ended early");
      got += static_cast<size_t>(n);
    }
    m_offset += got;
    m_end += got;
    return true;
  }

  bool fail(QMXStatus status, std::string reason) {
    m_status = status;
    m_failure = std::move(reason);
    return false;
  }

  const int m_file;
  const uint64_t m_size;
  std::unique_ptr<char[]> m_buffer;
  uint64_t m_base;    // the file's offset of the buffer's first byte
  uint64_t m_offset;  // the file is read up to here
  const char* m_at = nullptr;
  const char* m_end = nullptr;
  uint64_t m_line = 1;      // of the next byte
  uint64_t m_wordLine = 1;  // of the last word
  bool m_cr = false;        // the last byte was a carriage return
  bool m_newLine = false;
  QMXStatus m_status = QMX_SUCCESS;
  std::string m_failure;
};

// Facets as read (per facet its normal, then the three corners), in blocks of a fixed size:
// growing moves nothing.
class FacetBlocks {
 public:
  static constexpr unsigned kShift = 15;  // 32768 facets, 3 MiB, a block
  double* append() {
    if ((m_count & kMask) == 0) m_blocks.push_back(std::make_unique_for_overwrite<double[]>(size_t(12) << kShift));
    return values(m_count++);
  }
  uint64_t count() const { return m_count; }
  // The facets [first, last) as runs of consecutive storage: add(values, count) for each.
  template <class Add>
  void runs(uint64_t first, uint64_t last, Add add) const {
    while (first < last) {
      const uint64_t end = std::min(last, (first | kMask) + 1);
      add(values(first), end - first);
      first = end;
    }
  }

 private:
  static constexpr uint64_t kMask = (uint64_t(1) << kShift) - 1;
  double* values(uint64_t t) const { return m_blocks[t >> kShift].get() + 12 * (t & kMask); }
  std::vector<std::unique_ptr<double[]>> m_blocks;
  uint64_t m_count = 0;
};

// The facets of one solid as the numbering reads them: runs of storage, of the blocks of one
// piece of the text or of several, found through a table of the run of every 4096th facet.
class SolidFacets {
 public:
  void add(const double* values, uint64_t count) {
    if (count == 0) return;
    m_runs.push_back({m_count, values});
    m_count += count;
  }
  // After the last add.
  void finish() {
    const size_t runs = m_runs.size();
    m_runs.push_back({m_count, nullptr});
    m_runOfGroup.resize(static_cast<size_t>(m_count >> kGroupShift) + 1);
    size_t r = 0;
    for (size_t g = 0; g < m_runOfGroup.size(); ++g) {
      while (r + 1 < runs && m_runs[r + 1].first <= uint64_t(g) << kGroupShift) ++r;
      m_runOfGroup[g] = static_cast<uint32_t>(r);
    }
  }
  uint64_t count() const { return m_count; }

  QMXStatus load(uint32_t, uint32_t) { return QMX_SUCCESS; }
  std::array<double, 3> normal(uint64_t t) const { return at(values(t)); }
  std::array<double, 3> position(uint64_t c) const { return at(values(c / 3) + 3 + 3 * (c % 3)); }

 private:
  static constexpr unsigned kGroupShift = 12;
  struct Run {
    uint64_t first;
    const double* values;
  };
  const double* values(uint64_t t) const {
    size_t r = m_runOfGroup[t >> kGroupShift];
    while (t >= m_runs[r + 1].first) ++r;
    return m_runs[r].values + 12 * (t - m_runs[r].first);
  }
  static std::array<double, 3> at(const double* v) { return {v[0], v[1], v[2]}; }
  std::vector<Run> m_runs;  // and one past the last
  std::vector<uint32_t> m_runOfGroup;
  uint64_t m_count = 0;
};

// What a piece of the text holds: its facets in order, and where solids end and start among
// them. The facets before a piece's first start belong to the solid that the piece before
// left open.
struct Piece {
  struct Event {
    uint64_t facet;    // facets of the piece before it
    bool start;        // a solid starts (with its name), else the open one ends
    std::string name;
  };
  FacetBlocks facets;
  std::vector<Event> events;
};

// What the workers of one read share: how far they have read, and whether they are to stop.
struct Shared {
  std::atomic<uint64_t> read{0};
  std::atomic<bool> stop{false};       // a piece gave up, or the caller cancelled
  std::atomic<bool> cancelled{false};  // the caller cancelled
  uint64_t reported = 0;               // the most bytes reported (calling thread)
};

constexpr uint64_t kNoStop = UINT64_MAX;

enum class Outcome { Going, Done, Stopped, Failed };

// Reads solids and facets into a piece: from the text's first word ("solid") on, or from a
// facet inside a solid; and up to the end, or to the facet at the offset `stop` (where the
// next piece starts; kNoStop for none).
class Reader {
 public:
  Reader(TextWords& words, Piece& piece, uint64_t stop, Shared& shared, ProgressPhase* progress)
      : m_words(words), m_piece(piece), m_stop(stop), m_shared(shared), m_progress(progress),
        m_reportedAt(words.position()) {}

  Outcome read(bool inside) {
    std::string_view word = m_words.word();
    std::string name;
    if (!inside) {
      if (!isKeyword(word, "solid")) return fail(QMX_BAD_FILE, at() + shown(word) + " where 'solid' should be");
      word = readName(name);
    }
    for (;;) {
      if (const Outcome body = readBody(word, name); body != Outcome::Going) return body;
      m_piece.events.push_back({m_piece.facets.count(), false, {}});
      // The end's name, up to a next solid on the same line.
      for (word = m_words.word(); !word.empty() && !m_words.newLine() && !isKeyword(word, "solid"); word = m_words.word()) {
      }
      // Whatever follows the last solid is not read, as it never was.
      if (!isKeyword(word, "solid")) {
        if (m_words.status() != QMX_SUCCESS) return fail(m_words.status(), m_words.failure());
        return Outcome::Done;
      }
      name.clear();
      word = readName(name);
    }
  }

  QMXStatus status() const { return m_status; }
  const std::string& reason() const { return m_reason; }

 private:
  // After "solid": its name, the rest of the line up to a facet on the same line. Answers the
  // word after the name.
  std::string_view readName(std::string& name) {
    std::string_view word;
    for (word = m_words.word(); !word.empty() && !m_words.newLine() && !isKeyword(word, "facet") &&
                                !isKeyword(word, "endsolid");
         word = m_words.word()) {
      if (!name.empty()) name += ' ';
      name.append(word);
    }
    m_piece.events.push_back({m_piece.facets.count(), true, name});
    return word;
  }

  // The facets of a solid from `word` on: Going at its "endsolid".
  Outcome readBody(std::string_view word, const std::string& name) {
    uint64_t facets = 0;
    for (;; word = m_words.word()) {
      // The next piece starts at its first facet: a piece that reaches past it without
      // meeting it read something else there.
      if (!word.empty() && m_words.offsetOf(word) >= m_stop)
        return m_words.offsetOf(word) == m_stop ? Outcome::Stopped : fail(QMX_ERROR, "");
      if (word.empty()) return ended(name.empty() ? "the file ends inside a solid" : "the file ends inside solid '" + name + "'");
      if (isKeyword(word, "endsolid")) return Outcome::Going;
      if (!isKeyword(word, "facet")) return fail(QMX_BAD_FILE, at() + shown(word) + " where 'facet' or 'endsolid' should be");
      if (++facets > kMaxTriangles) return fail(QMX_BAD_FILE, at() + "more facets than a tessellation can index");
      if (const Outcome facet = readFacet(m_piece.facets.append()); facet != Outcome::Going) return facet;
    }
  }

  // One facet after its "facet": its normal and three corners into `values`.
  Outcome readFacet(double* values) {
    ++m_facet;
    if (m_words.position() - m_reportedAt >= kReportEvery && !report())
      return fail(m_shared.cancelled.load() ? QMX_CANCELLED : QMX_ERROR, "cancelled");
    if (expect("normal") != Outcome::Going) return Outcome::Failed;
    for (int k = 0; k < 3; ++k)
      if (number(values[k]) != Outcome::Going) return Outcome::Failed;
    if (expect("outer") != Outcome::Going || expect("loop") != Outcome::Going) return Outcome::Failed;
    uint32_t corners = 0;
    uint64_t fourth = 0;  // the line of a fourth corner
    std::string_view word;
    for (word = m_words.word(); isKeyword(word, "vertex"); word = m_words.word()) {
      if (++corners == 4) fourth = m_words.line();
      double scratch[3];
      double* corner = corners <= 3 ? values + 3 * corners : scratch;
      for (int k = 0; k < 3; ++k) {
        if (number(corner[k]) != Outcome::Going) return Outcome::Failed;
        // The corners go to the kit in single precision: one beyond it would arrive as infinity.
        if (!std::isfinite(corner[k]))
          return fail(QMX_BAD_FILE, at() + "a corner coordinate that is not a finite number" + ofFacet());
        if (!std::isfinite(static_cast<float>(corner[k])))
          return fail(QMX_BAD_FILE, at() + "the coordinate " + shown(m_number) + " lies beyond single precision" + ofFacet());
      }
    }
    if (word.empty()) return ended("the file ends inside facet " + std::to_string(m_facet));
    if (!isKeyword(word, "endloop"))
      return fail(QMX_BAD_FILE, at() + shown(word) + " where 'vertex' or 'endloop' should be" + ofFacet());
    if (corners != 3) {
      const std::string line = "line " + std::to_string(corners > 3 ? fourth : m_words.line()) + ": ";
      return fail(QMX_BAD_FILE, line + "a facet with " + std::to_string(corners) + " vertices" + ofFacet());
    }
    if (expect("endfacet") != Outcome::Going) return Outcome::Failed;
    // A normal that is not a finite number in single precision counts as absent.
    if (!std::isfinite(static_cast<float>(values[0])) || !std::isfinite(static_cast<float>(values[1])) ||
        !std::isfinite(static_cast<float>(values[2]))) {
      auto corner = [&](int v) { return std::array<double, 3>{values[3 * v], values[3 * v + 1], values[3 * v + 2]}; };
      const std::array<double, 3> n = windingNormal(corner(1), corner(2), corner(3));
      std::copy(n.begin(), n.end(), values);
    }
    return Outcome::Going;
  }

  Outcome expect(std::string_view keyword) {
    const std::string_view word = m_words.word();
    if (isKeyword(word, keyword)) return Outcome::Going;
    if (word.empty()) return ended("the file ends inside facet " + std::to_string(m_facet));
    return fail(QMX_BAD_FILE, at() + shown(word) + " where '" + std::string(keyword) + "' should be" + ofFacet());
  }

  Outcome number(double& value) {
    const std::string_view word = m_words.word();
    if (word.empty()) return ended("the file ends inside facet " + std::to_string(m_facet));
    m_number = word;
    if (!readNumber(word, value)) return fail(QMX_BAD_FILE, at() + shown(word) + " is not a number" + ofFacet());
    return Outcome::Going;
  }

  // Adds what was read since the last report; false when the read is to stop.
  bool report() {
    const uint64_t now = m_words.position();
    const uint64_t read = m_shared.read.fetch_add(now - m_reportedAt) + (now - m_reportedAt);
    m_reportedAt = now;
    if (m_progress != nullptr) {
      if (read > m_shared.reported) {
        m_shared.reported = read;
        m_progress->advance(static_cast<int32_t>(std::min<uint64_t>(read, INT32_MAX)));
      }
      if (m_progress->cancelled()) {
        m_shared.cancelled.store(true);
        m_shared.stop.store(true);
      }
    }
    return !m_shared.stop.load(std::memory_order_relaxed);
  }

  // The text ended (or could not be read on) early.
  Outcome ended(const std::string& what) {
    if (m_words.status() != QMX_SUCCESS) return fail(m_words.status(), m_words.failure());
    return fail(QMX_BAD_FILE, at() + what);
  }
  std::string at() const { return "line " + std::to_string(m_words.line()) + ": "; }
  std::string ofFacet() const { return " (facet " + std::to_string(m_facet) + ")"; }
  Outcome fail(QMXStatus status, std::string reason) {
    m_status = status;
    m_reason = std::move(reason);
    return Outcome::Failed;
  }

  TextWords& m_words;
  Piece& m_piece;
  const uint64_t m_stop;
  Shared& m_shared;
  ProgressPhase* const m_progress;
  uint64_t m_reportedAt;
  uint64_t m_facet = 0;       // facets of this reader so far, the current one included
  std::string_view m_number;  // the last number's word
  QMXStatus m_status = QMX_SUCCESS;
  std::string m_reason;
};

// The offset of the next word "facet" at or after `from`, or `size` (also when the file cannot
// be read there).
uint64_t nextFacet(int file, uint64_t begin, uint64_t from, uint64_t size) {
  char window[size_t(64) << 10];
  for (uint64_t at = from; at < size;) {
    const uint64_t first = at > begin ? at - 1 : at;  // with the byte before, for its separator
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof window, size - first));
    ssize_t got = -1;
    do got = ::pread(file, window, n, static_cast<off_t>(first));
    while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(n)) return size;
    const uint64_t last = first + n;
    for (uint64_t q = at; q + 5 <= last; ++q) {
      const char* p = window + (q - first);
      if ((static_cast<unsigned char>(*p) | 0x20) != 'f' || !isKeyword(std::string_view(p, 5), "facet")) continue;
      if (q + 5 < last ? !isSeparator(static_cast<unsigned char>(p[5])) : q + 5 != size) {
        if (q + 5 == last) break;  // the byte after lies in the next window
        continue;
      }
      if (q == begin || isSeparator(static_cast<unsigned char>(p[-1]))) return q;
    }
    if (last >= size) break;
    at = last - 5;
  }
  return size;
}

// The whole text by one reader; its reason is the read's.
QMXStatus readWhole(int file, uint64_t begin, uint64_t size, Shared& shared, ProgressPhase& progress, Piece& piece,
                    std::string& reason) {
  TextWords words(file, begin, size);
  Reader reader(words, piece, kNoStop, shared, &progress);
  if (reader.read(false) == Outcome::Done) return QMX_SUCCESS;
  reason = reader.reason();
  return reader.status();
}

// The text in pieces, one worker each; QMX_ERROR when a piece could not be read as it was cut.
QMXStatus readPieces(int file, uint64_t begin, uint64_t size, unsigned count, Shared& shared, ProgressPhase& progress,
                     std::vector<Piece>& pieces) {
  // Every piece but the first starts at a facet.
  std::vector<uint64_t> starts = {begin};
  for (unsigned k = 1; k < count; ++k) {
    const uint64_t start = nextFacet(file, begin, begin + (size - begin) * k / count, size);
    if (start > starts.back() && start < size) starts.push_back(start);
  }
  const auto n = static_cast<unsigned>(starts.size());
  pieces = std::vector<Piece>(n);
  std::vector<Outcome> outcomes(n, Outcome::Failed);
  worker_threads::Run(n, [&](unsigned w) {
    TextWords words(file, starts[w], size);
    Reader reader(words, pieces[w], w + 1 < n ? starts[w + 1] : kNoStop, shared, w == 0 ? &progress : nullptr);
    outcomes[w] = reader.read(w > 0);
    if (outcomes[w] == Outcome::Failed) shared.stop.store(true);
  });
  if (shared.cancelled.load()) return QMX_CANCELLED;
  for (unsigned w = 0; w < n; ++w)
    if (outcomes[w] != (w + 1 < n ? Outcome::Stopped : Outcome::Done)) return QMX_ERROR;
  return QMX_SUCCESS;
}

}  // namespace

bool startsAsText(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  size_t i = 0;
  while (i < head.size() && isSeparator(static_cast<unsigned char>(head[i]))) ++i;
  head.remove_prefix(i);
  if (head.size() < 5 || !isKeyword(head.substr(0, 5), "solid")) return false;
  return head.size() == 5 || isSeparator(static_cast<unsigned char>(head[5]));
}

QMXStatus readText(int file, uint64_t size, ProgressPhase& progress, std::vector<StlMesh>& meshes, std::string& reason) {
  meshes.clear();
  uint64_t begin = 0;
  char mark[3];
  if (size >= 3 && ::pread(file, mark, 3, 0) == 3 && std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0) begin = 3;  // a byte-order mark
  const unsigned chosen = chosenWorkers();
  const unsigned count = chosen > 0 ? chosen : worker_threads::Count(size, kBytesPerPiece);
  Shared shared;
  std::vector<Piece> pieces;
  QMXStatus status = count > 1 ? readPieces(file, begin, size, count, shared, progress, pieces) : QMX_ERROR;
  if (status == QMX_CANCELLED) return status;
  if (status != QMX_SUCCESS) {
    // One reader for the whole text: what the pieces could not read, it reads or refuses with
    // the line and facet of the fault.
    pieces = std::vector<Piece>(1);
    shared.read.store(0);
    shared.stop.store(false);
    status = readWhole(file, begin, size, shared, progress, pieces[0], reason);
    if (status != QMX_SUCCESS) return status;
  }

  if (progress.cancelled()) return QMX_CANCELLED;

  // The solids over the pieces, in order.
  struct Solid {
    std::string name;
    SolidFacets facets;
  };
  std::vector<Solid> solids;
  bool open = false;
  for (const Piece& piece : pieces) {
    uint64_t at = 0;
    for (const Piece::Event& event : piece.events) {
      if (open) piece.facets.runs(at, event.facet, [&](const double* values, uint64_t n) { solids.back().facets.add(values, n); });
      at = event.facet;
      open = event.start;
      if (event.start) solids.push_back({event.name, {}});
    }
    if (open) piece.facets.runs(at, piece.facets.count(), [&](const double* values, uint64_t n) { solids.back().facets.add(values, n); });
  }
  for (Solid& solid : solids) {
    if (solid.facets.count() == 0) continue;
    if (solid.facets.count() > kMaxTriangles) {
      reason = "more facets in solid '" + solid.name + "' than a tessellation can index";
      return QMX_BAD_FILE;
    }
    solid.facets.finish();
    StlMesh mesh;
    status = numberCorners<double>(solid.facets, static_cast<uint32_t>(solid.facets.count()), nullptr, mesh);
    if (status != QMX_SUCCESS) {
      meshes.clear();
      reason = status == QMX_BAD_FILE ? "more corners than a tessellation can index" : "";
      return status;
    }
    mesh.m_name = std::move(solid.name);
    meshes.push_back(std::move(mesh));
  }
  if (meshes.empty()) {
    reason = "the file holds no facets";
    return QMX_BAD_FILE;
  }
  return QMX_SUCCESS;
}

}  // namespace qmx::stl
