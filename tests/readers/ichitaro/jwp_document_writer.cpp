// Writes Ichitaro, OASYS and Matsu documents built by the test builders, for
// the samples, the fuzz corpora and the throughput benchmark:
//   jwp_document_writer <kind> <output> [bytes]
// kind: jtd, jbw, oas, oa2, oa3, oasys-doc, bun. The text is Japanese and
// English paragraphs, repeated until the document holds about `bytes` bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/byte_reader.h"
#include "tests/readers/ichitaro/ichitaro_builder.h"
#include "tests/readers/matsu/matsu_builder.h"
#include "tests/readers/oasys/oasys_builder.h"
#include "tests/support/compound_file_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace ib = testsupport::ichitaro;

// The four paragraphs alternate Japanese and ASCII-heavy text, so every kind built below carries
// both double-byte and single-byte characters; Paragraphs cycles through them in this order.
const char* const kParagraphs[] = {
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
    "The quick brown fox jumps over the lazy dog; 一九〇五年, Tokyo.",
    "本書は、古い文書を読みやすいテキストに変えるための手引きです。表と罫線も含みます。",
    "Chapter 2: old word processors kept their text in blocks and cells.",
};

// Paragraphs until about `bytes` bytes of Shift_JIS text.
std::vector<std::string> Paragraphs(std::size_t bytes) {
  std::vector<std::string> out;
  std::size_t total = 0;
  // The `out.empty()` test makes the list hold at least one paragraph even when `bytes` is 0. The
  // loop stops at the first paragraph that reaches `bytes`, so the total overshoots by less than
  // one paragraph. The sizes summed are those of the strings as stored here.
  for (std::size_t i = 0; total < bytes || out.empty(); ++i) {
    out.emplace_back(kParagraphs[i % std::size(kParagraphs)]);
    total += out.back().size();
  }
  return out;
}

// Runs the text through ib::Sjis and copies the bytes into a std::string, so callers can
// concatenate it with literal byte runs.
std::string SjisOf(const std::string& utf8) {
  const Bytes b = ib::Sjis(utf8);
  return std::string(b.begin(), b.end());
}

Bytes Jtd(std::size_t bytes) {
  std::vector<ib::Chunk> chunks;
  ib::Units units;
  std::size_t n = 0;
  // Only two thirds of the requested size goes to paragraphs, so 400 asks for 266 bytes.
  for (const std::string& p : Paragraphs(bytes * 2 / 3)) {
    // n is 0, 4, 8 and so on here, so the first paragraph and every fourth after it is preceded by
    // an item opened with 1 and u"ruby", holding a heading text and then closed.
    if (n++ % 4 == 0) units.Item(1, u"ruby").Text(u"見出し").Close();
    units.Text(ib::Utf16(p)).LineEnd();
    // Once the units pass 16384 entries, they are sealed into a chunk and a fresh Units begins, so
    // large documents span several chunks. The push after the loop keeps the last chunk, which may
    // be small or empty.
    if (units.units().size() > 16384) {
      chunks.push_back({units});
      units = ib::Units();
    }
  }
  chunks.push_back({units});
  ib::Units box;
  box.Text(u"図1: 罫線の例");
  ib::Units note;
  note.Text(u"注: generated for tests.");
  // Three text streams are passed: the main chunks, then a one-chunk stream each for the box text
  // and the note.
  return ib::CompoundDocument(ib::TextStream(chunks), ib::TextStream({{box}}), ib::TextStream({{note}}));
}

Bytes Jbw(std::size_t bytes) {
  std::string text;
  // Each paragraph is its Shift_JIS bytes followed by the same fixed byte run.
  for (const std::string& p : Paragraphs(bytes)) text += SjisOf(p) + "\xFD\x25\xFD\x24\xFD\x29\xFE\x41";
  // The second field switches from 0x100 to 0x8000 once the requested size passes 1 << 20
  // (1048576) bytes. Only the builder's `bytes` member is returned.
  return ib::BlockDocument({Bytes(text.begin(), text.end()), bytes > (1u << 20) ? std::uint16_t{0x8000} : std::uint16_t{0x100}, 4}).bytes;
}

std::string OasysText(std::size_t bytes) {
  std::string text;
  std::size_t n = 0;
  // n++ % 2 is 0 for the first paragraph, so paragraphs 0, 2, 4 and so on get an extra two-byte
  // run before CRLF, and odd ones end in plain CRLF.
  for (const std::string& p : Paragraphs(bytes)) text += SjisOf(p) + (n++ % 2 ? "\r\n" : "\xEF\xA3\r\n");
  return text + "\xEC\x40\xEC\xB2\r\n";
}

Bytes Bun(std::size_t bytes) {
  std::string text;
  // Uses half the requested size. Each paragraph becomes a tab-indented, LF-ended line before the
  // whole text is turned into cells.
  for (const std::string& p : Paragraphs(bytes / 2)) text += "\t" + SjisOf(p) + "\n";
  auto cells = testsupport::matsu::SjisToCells(text);
  // An end cell closes the cell list before the document is built.
  cells.push_back({0, testsupport::matsu::kEnd});
  return testsupport::matsu::Document(testsupport::matsu::Variant::k4D01, 40, 4, cells);
}

Bytes Build(std::string_view kind, std::size_t bytes) {
  namespace ob = testsupport::oasys;
  const auto asBytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // Each kind is matched exactly. An unknown kind falls through to the empty vector, which main
  // reports as an unknown kind.
  if (kind == "jtd") return Jtd(bytes);
  if (kind == "jbw") return Jbw(bytes);
  // oasys-doc is the bare text with no container. oa2 and oa3 wrap the same text in their own
  // builders.
  if (kind == "oasys-doc") return asBytes(OasysText(bytes));
  if (kind == "oa2") return ob::Oa2Document(asBytes(OasysText(bytes)), 0xFFFF);
  if (kind == "oa3") return ob::Oa3Document(asBytes(OasysText(bytes)));
  if (kind == "oas") {
    std::string text;
    // The oas kind uses the full size and plain LF line ends, with no extra byte runs.
    for (const std::string& p : Paragraphs(bytes)) text += SjisOf(p) + "\n";
    return ob::OasFile(ob::SjisToCells(text));
  }
  if (kind == "bun") return Bun(bytes);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: jwp_document_writer jtd|jbw|oas|oa2|oa3|oasys-doc|bun <output> [bytes]\n";
    return 1;
  }
  // Without a third argument the target is 400 bytes. strtoull gives 0 for non-numeric text, and
  // that still yields one paragraph.
  const std::size_t bytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 400;
  const Bytes doc = Build(argv[1], bytes);
  if (doc.empty()) {
    std::cerr << "unknown kind: " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  // Binary mode writes the Shift_JIS, CR and LF bytes unchanged. The stream check that follows
  // catches both a failed open and a failed write.
  out.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
