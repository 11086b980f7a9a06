/*
 * Wraps the platform file in input and output streams. CFsFile reports failed opens and transfers
 * as false, and the stream classes above it turn these into CFsException. Disk input works through
 * a view, a start and a size within the file, with positions counted from the view's start; a
 * substream is another view on a duplicated file. CFsFileInput forwards to an inner stream picked
 * at construction, either the disk file or a pak entry.
 */
#include "base/FsFile.h"

#include <algorithm>

#include "base/DbgAssert.h"
#include "base/FsPakFiles.h"

bool CFsFile::Open(const std::string& path, int mode, bool text, bool exclusive, bool keep) {
  // Closing first leaves the object closed when the open fails or the mode is unknown; path, mode
  // and text flag change only on success.
  Close();
  plat::CPlatFile::EMode m = plat::CPlatFile::EMode::Read;
  if (mode == kModeWrite) m = plat::CPlatFile::EMode::Write;
  else if (mode == kModeAppend) m = plat::CPlatFile::EMode::Append;
  else if (mode != kModeRead) return false;
  if (m_file.Open(path, m, exclusive, keep) != 0) return false;
  m_path = path;
  m_mode = mode;
  m_text = text;
  return true;
}

bool CFsFile::Duplicate(const CFsFile& other) {
  if (m_file.Duplicate(other.m_file) != 0) return false;
  m_path = other.m_path;
  m_mode = other.m_mode;
  m_text = other.m_text;
  return true;
}

bool CFsFile::Read(void* buffer, uint32_t size, uint32_t* done) {
  const int64_t n = m_file.Read(buffer, size);
  // A negative platform result counts as 0 bytes, so the count is usable after a failure too.
  if (done) *done = n > 0 ? static_cast<uint32_t>(n) : 0;
  return n == int64_t(size);
}

bool CFsFile::Write(const void* data, uint32_t size) { return m_file.Write(data, size) == int64_t(size); }

void CFsFile::Seek(uint64_t offset) {
  if (!m_file.Seek(static_cast<int64_t>(offset))) BaseAssert("FsFile", __LINE__, "Seek");
}

void CFsFile::SeekToEnd() {
  if (!m_file.SeekToEnd()) BaseAssert("FsFile", __LINE__, "SeekToEnd");
}

uint64_t CFsFile::Tell() const {
  const int64_t t = m_file.Tell();
  // The unsigned result cannot carry an error, so a negative platform value reads as 0.
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

uint64_t CFsFile::GetLength() const {
  const int64_t l = m_file.Length();
  return l < 0 ? 0 : static_cast<uint64_t>(l);
}

void CFsFile::Flush() { m_file.Flush(); }

void CFsFile::Close() {
  m_file.Close();
  m_mode = kModeClosed;
}

// ---------------------------------------------------------------------------

CFsFileInputReal::CFsFileInputReal(const std::string& path) {
  if (!CFsFile::Open(path, kModeRead, false, false, false)) {
    m_path = path;
    throw CFsException(7, "Could not open file for read (" + path + ")", path);
  }
  const uint64_t length = GetLength();
  // View sizes have 32 bits: a 5 GiB file gets a view of 4294967295 bytes.
  m_viewSize = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
}

// Never reads past the view. With a view of 10 bytes and position 8, a request for 4 fetches 2,
// records 2 as the last read size and then throws code 1; the buffer already holds those 2 bytes.
void CFsFileInputReal::Read(void* buffer, uint32_t size) {
  const uint32_t pos = Tell();
  const uint32_t avail = pos < m_viewSize ? m_viewSize - pos : 0;
  const uint32_t want = std::min(size, avail);
  uint32_t done = 0;
  CFsFile::Read(buffer, want, &done);
  m_lastReadSize = done;
  if (done < size) throw CFsException(1, "Could not read all data.", m_path);
}

std::unique_ptr<CBaseStreamInputSeekable> CFsFileInputReal::CreateSubStream(uint32_t offset, uint32_t size) {
  // Plain new, because make_unique cannot reach the private default constructor.
  std::unique_ptr<CFsFileInputReal> sub(new CFsFileInputReal());
  if (!sub->Duplicate(*this)) throw CFsException(7, "Could not duplicate file for read", m_path);
  // The offset counts from the start of the file, not of this view.
  sub->m_viewStart = offset;
  sub->m_viewSize = size;
  sub->m_lastReadSize = m_lastReadSize;
  // Puts the new stream at its own position 0: with offset 100, Tell gives 100 - 100.
  sub->CFsFile::Seek(offset);
  return sub;
}

void CFsFileInputReal::SeekRelative(int32_t delta) {
  const int64_t target = int64_t(Tell()) + delta;
  CFsFile::Seek(static_cast<uint64_t>(std::max<int64_t>(0, int64_t(m_viewStart) + target)));
}

void CFsFileInputReal::Seek(uint32_t position) { CFsFile::Seek(uint64_t(m_viewStart) + position); }

uint32_t CFsFileInputReal::Tell() {
  const uint64_t t = CFsFile::Tell();
  // A file position before the view reads as 0 instead of wrapping around.
  return t > m_viewStart ? static_cast<uint32_t>(t - m_viewStart) : 0;
}

void CFsFileInputReal::SeekToEnd() {
  if (m_viewStart == 0 && m_viewSize == GetLength()) {
    CFsFile::SeekToEnd();
  } else {
    // A partial view ends before or at some other point than the file: start 100 and size 50 seek
    // to 150.
    CFsFile::Seek(uint64_t(m_viewStart) + m_viewSize);
  }
}

// ---------------------------------------------------------------------------

CFsFileInput::CFsFileInput(const std::string& path) {
  try {
    m_inner = std::make_unique<CFsFileInputReal>(path);
  } catch (const CFsException&) {
    // A loose file always shadows a pak entry of the same name.
    auto entry = CFsPakFiles::Instance()->OpenFile(path);
    // With no pak entry either, the caller gets the original disk error.
    if (!entry) throw;
    m_inner = std::move(entry);
  }
}

std::unique_ptr<CBaseStreamInputSeekable> CFsFileInput::CreateSubStream(uint32_t offset, uint32_t size) {
  auto sub = m_inner->CreateSubStream(offset, size);
  // Substreams of the file kind are wrapped again, so the caller gets a CFsFileInput; another kind
  // is returned as it is.
  auto* abstract = dynamic_cast<CFsFileInputAbstract*>(sub.get());
  if (!abstract) return sub;
  // The raw pointer refers to the same object, so this owner must let go before the wrapper takes
  // over.
  sub.release();
  return std::make_unique<CFsFileInput>(std::unique_ptr<CFsFileInputAbstract>(abstract));
}

std::string CFsFileInput::ReadAll() {
  const uint32_t pos = Tell();
  const uint32_t size = GetSize();
  // Covers only what follows the current position; at or past the end the result is empty and
  // nothing is read.
  std::string data(pos < size ? size - pos : 0, '\0');
  if (!data.empty()) Read(data.data(), static_cast<uint32_t>(data.size()));
  return data;
}

// ---------------------------------------------------------------------------

CFsFileOutput::CFsFileOutput(const std::string& path, bool append, bool exclusive, bool keep) {
  if (!CFsFile::Open(path, append ? kModeAppend : kModeWrite, false, exclusive, keep)) {
    m_path = path;
    throw CFsException(7, "Could not open file for write/append (" + path + ")", path);
  }
}

void CFsFileOutput::Write(const void* data, uint32_t size) {
  if (!CFsFile::Write(data, size)) throw CFsException(8, "Could not write all data", "");
}

void CFsFileOutput::SeekRelative(int32_t delta) {
  // Clamped at the file start: position 10 with delta -25 goes to 0.
  CFsFile::Seek(static_cast<uint64_t>(std::max<int64_t>(0, int64_t(CFsFile::Tell()) + delta)));
}

void CFsFileOutput::Seek(uint32_t position) { CFsFile::Seek(position); }

uint32_t CFsFileOutput::Tell() { return static_cast<uint32_t>(CFsFile::Tell()); }

// ---------------------------------------------------------------------------

CFsFileTextOutput::CFsFileTextOutput(const std::string& path, bool append) {
  if (!CFsFile::Open(path, append ? kModeAppend : kModeWrite, true, false, false)) {
    m_path = path;
    throw CFsException(7, "Could not open file for write/append", path);
  }
}

void CFsFileTextOutput::Write(const std::string& text) {
  if (!text.empty() && !CFsFile::Write(text.data(), static_cast<uint32_t>(text.size()))) {
    throw CFsException(8, "Could not write all data", "");
  }
}

void CFsFileTextOutput::WriteWide(const std::u16string& text) {
  if (text.empty()) return;
  std::string raw(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Low byte first whatever the machine's byte order: 0x20AC becomes AC 20. No byte order mark
    // is added.
    raw[2 * i] = static_cast<char>(text[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  if (!CFsFile::Write(raw.data(), static_cast<uint32_t>(raw.size()))) {
    throw CFsException(8, "Could not write all data", "");
  }
}
