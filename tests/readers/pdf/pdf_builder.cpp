/*
 * Builds PDF files in memory for tests. Object and the stream helpers append to out_ and record
 * each object's cross-reference entry twice: in entries_ for every object so far and in fresh_ for
 * those since the last Finish. The Finish methods write a classic table, a cross-reference stream
 * or both from those maps. They chain to the previous section through lastXref_ and /Prev, then
 * clear fresh_, so objects written after a Finish form an incremental update. AppendUpdate does
 * the same by hand for a finished file, and OnePageDocument and FontsDocument lay out fixed
 * documents with the builder.
 */
#include "pdf_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pdftest {

// compress writes zlib-wrapped data, the form FlateDecode reads; compressBound sizes the buffer
// for the worst case and `size` comes back as the bytes actually written.
std::string Deflate(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

// Each group of up to four bytes is packed big-endian, padded with zeros and written as five
// base-85 digits from '!'; a short last group keeps only n + 1 digits, so "A" gives "5l~>". No z
// shorthand is used.
std::string Ascii85(std::string_view data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, data.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(data[i + k]) : 0);
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(group, n + 1);
  }
  return out + "~>";
}

void PdfBuilder::Object(int n, std::string_view body) {
  // The offset is taken before the header is written; redefining a number overwrites both maps, so
  // later tables point at the newest copy. Generation is always 0.
  fresh_[n] = entries_[n] = {1, out_.size(), 0};
  out_ += std::to_string(n) + " 0 obj\n";
  out_ += body;
  out_ += "\nendobj\n";
}

void PdfBuilder::Stream(int n, std::string_view dict, std::string_view data) {
  // /Length is the exact byte count of data, which sits between "stream\n" and "\nendstream"; for
  // FlateStream that is the compressed size.
  std::string body = "<< /Length " + std::to_string(data.size()) + " " + std::string(dict) + " >>\nstream\n";
  body += data;
  body += "\nendstream";
  Object(n, body);
}

void PdfBuilder::FlateStream(int n, std::string_view dict, std::string_view data) {
  Stream(n, "/Filter /FlateDecode " + std::string(dict), Deflate(data));
}

void PdfBuilder::ObjectStream(int n, const std::vector<std::pair<int, std::string>>& objects) {
  std::string header, bodies;
  int index = 0;
  for (const auto& [number, body] : objects) {
    // Offsets count from /First, the start of the bodies; with bodies "<<A>>" and "<<B>>" for
    // objects 2 and 3 the header is "2 0 3 6 ", each body taking its length plus a newline.
    header += std::to_string(number) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
    // Type 2 entries hold the containing stream's number and the index within it; the stream
    // itself then gets a type 1 entry through Object.
    fresh_[number] = entries_[number] = {2, static_cast<std::size_t>(n), index++};
  }
  FlateStream(n,
              "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(header.size()),
              header + bodies);
}

// Object 0 counts, so the size is one past the highest number written, or 1 when none was.
int PdfBuilder::Size() const { return entries_.empty() ? 1 : entries_.rbegin()->first + 1; }

std::string PdfBuilder::Finish(std::string_view trailer) {
  const std::size_t at = out_.size();
  out_ += "xref\n";
  if (first_) out_ += "0 1\n0000000000 65535 f \n";
  for (const auto& [n, e] : fresh_) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", e.field2);
    // Each fresh object gets a one-entry subsection, so gaps between numbers need no free entries.
    out_ += std::to_string(n) + " 1\n" + line;
  }
  out_ += "trailer\n<< /Size " + std::to_string(Size()) + " " + std::string(trailer);
  if (!first_) out_ += " /Prev " + std::to_string(lastXref_);
  out_ += " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  lastXref_ = at;
  first_ = false;
  // fresh_ is cleared but entries_ kept, so the next section lists only new objects while /Size
  // still covers all of them.
  fresh_.clear();
  return out_;
}

std::string PdfBuilder::FinishWithXrefStream(std::string_view trailer, bool predictor) {
  // The stream takes the next unused number and records its own offset, so the table covers
  // itself.
  const int self = Size();
  const std::size_t at = out_.size();
  entries_[self] = {1, at, 0};
  const int size = self + 1;
  std::string rows;
  std::string previous(7, '\0');
  // Rows run over every number up to the stream's own; numbers never written, 0 among them, stay
  // seven zero bytes, type 0.
  for (int n = 0; n < size; ++n) {
    std::string row(7, '\0');
    const auto it = entries_.find(n);
    if (it != entries_.end()) {
      row[0] = static_cast<char>(it->second.type);
      // W [1 4 2]: one type byte, field2 as four big-endian bytes, field3 as two; offset 300 gives
      // 00 00 01 2C.
      for (int i = 0; i < 4; ++i) row[1 + i] = static_cast<char>((it->second.field2 >> (24 - 8 * i)) & 0xFF);
      row[5] = static_cast<char>(it->second.field3 >> 8);
      row[6] = static_cast<char>(it->second.field3 & 0xFF);
    }
    if (predictor) {
      rows.push_back(2);  // PNG Up
      // Predictor 12 with 7 columns: each row gets filter byte 2 and stores its differences from
      // the previous row, the first from zeros.
      for (int i = 0; i < 7; ++i) rows.push_back(static_cast<char>(row[i] - previous[i]));
    } else {
      rows += row;
    }
    previous = row;
  }
  const std::string data = Deflate(rows);
  std::string dict = "/Type /XRef /Size " + std::to_string(size) + " /W [1 4 2] /Filter /FlateDecode ";
  if (predictor) dict += "/DecodeParms << /Predictor 12 /Columns 7 >> ";
  if (!first_) dict += "/Prev " + std::to_string(lastXref_) + " ";
  dict += trailer;
  out_ += std::to_string(self) + " 0 obj\n<< /Length " + std::to_string(data.size()) + " " + dict +
          " >>\nstream\n" + data + "\nendstream\nendobj\n";
  out_ += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
  lastXref_ = at;
  first_ = false;
  fresh_.clear();
  return out_;
}

std::string PdfBuilder::FinishHybrid(std::string_view trailer) {
  // Copied before FinishWithXrefStream adds its own entry, so the classic table leaves out the
  // stream.
  const std::map<int, Entry> all = entries_;
  FinishWithXrefStream(trailer, false);
  const std::size_t stream = lastXref_;
  const std::size_t at = out_.size();
  out_ += "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [n, e] : all) {
    if (e.type != 1) continue;
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", e.field2);
    out_ += std::to_string(n) + " 1\n" + line;
  }
  // /XRefStm points at the stream just written, while startxref and lastXref_ name the classic
  // table.
  out_ += "trailer\n<< /Size " + std::to_string(Size()) + " " + std::string(trailer) + " /XRefStm " +
          std::to_string(stream) + " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  lastXref_ = at;
  return out_;
}

std::string AppendUpdate(std::string_view file, const std::vector<std::pair<int, std::string>>& objects,
                         std::string_view trailer) {
  std::string out(file);
  if (!out.empty() && out.back() != '\n') out += '\n';
  const std::size_t startxref = out.rfind("startxref");
  const long prev = startxref == std::string::npos ? 0 : std::stol(out.substr(startxref + 9));
  int size = 1;
  // The size is the largest value after any /Size in the file and one past each new number, e.g.
  // at least 105 for objects 100 to 104.
  for (std::size_t at = out.find("/Size"); at != std::string::npos; at = out.find("/Size", at + 5)) {
    size = std::max(size, std::atoi(out.c_str() + at + 5));
  }
  std::string table;
  for (const auto& [n, body] : objects) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", out.size());
    table += std::to_string(n) + " 1\n" + line;
    out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    size = std::max(size, n + 1);
  }
  const std::size_t at = out.size();
  out += "xref\n" + table + "trailer\n<< /Size " + std::to_string(size) + " " + std::string(trailer) + " /Prev " +
         std::to_string(prev) + " >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return out;
}

std::string OnePageDocument(std::string_view content, std::string_view resources, const std::vector<std::string>& extra) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + std::string(resources) +
                  " /Contents 4 0 R >>");
  b.Stream(4, "", content);
  int n = 5;
  for (const std::string& body : extra) b.Object(n++, body);
  return b.Finish();
}

namespace {

constexpr std::string_view kIdentityCidDescendant =
    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Gothic "
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>";

std::string IdentityCidFont(int descendant, std::string_view toUnicode = "") {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Gothic /Encoding /Identity-H /DescendantFonts [" +
         std::to_string(descendant) + " 0 R]" + (toUnicode.empty() ? "" : " /ToUnicode " + std::string(toUnicode)) +
         " >>";
}

}  // namespace

std::string FontsDocument(const std::vector<std::string>& contents) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Pages take even numbers from 100 and their content streams the odd number after, clear of
  // objects 1 to 11 for any count.
  for (std::size_t k = 0; k < contents.size(); ++k) kids += std::to_string(100 + 2 * k) + " 0 R ";
  b.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
  // One resources dictionary serves every page and the form /Fm, whose /Resources point back at
  // it.
  b.Object(3, "<< /Font << /Private 4 0 R /Cid 5 0 R /Unmapped 7 0 R /Latin 9 0 R >> "
              "/XObject << /Fm 10 0 R /Im 11 0 R >> >>");
  b.Object(4, std::string(kPrivateNamesFont));
  b.Object(5, IdentityCidFont(6));
  b.Object(6, std::string(kIdentityCidDescendant));
  b.Object(7, IdentityCidFont(6, "8 0 R"));
  b.Stream(8, "",
           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
           "2 beginbfchar <0001> <> <0002> <> endbfchar\nendcmap");
  b.Object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  b.Stream(10, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources 3 0 R",
           "BT /Private 12 Tf 72 700 Td (\001\002\003) Tj ET");
  b.Stream(11, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
           "\x80");
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const int n = static_cast<int>(100 + 2 * k);
    b.Object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 3 0 R /Contents " +
                    std::to_string(n + 1) + " 0 R >>");
    b.Stream(n + 1, "", contents[k]);
  }
  return b.Finish();
}

}  // namespace pdftest
