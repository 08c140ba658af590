// threads_control.cc: a control for the reader's threads, apart from the
// reader: the least a log's reading costs in processor time when it is
// done in the reader's shape, beside the same work line by line on one
// thread. Each region line's addresses and size are parsed, each report's
// total and largest block found and one row written for it, as the
// reader's table does, but with none of the reader's checks.
// Usage: threads_control FILE THREADS [whole]
// (THREADS 0: line by line on this thread; whole: each report is also
// kept whole in its block, its label and regions, and read whole by the
// thread that takes the blocks, as the reader hands its reports over)
// Line by line: 256 KiB reads, each line found with memchr and taken at
// once. THREADS of them: blocks of about 256 KiB cut at a line end (its
// last 4 KiB read here), each read with pread by a worker from a pool of
// its own, its line ends found and each line's record kept, then its
// reports made from the records and their rows written into the block;
// the block handed back as one compact result (its rows as bytes and a
// record of each report's figures) to this thread, which takes the
// blocks in order, ends the report that straddles two, and writes each
// block's rows with one writev. At most two blocks a thread in flight.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr size_t kBlock = 1 << 18;
constexpr char kOpening[] = "Checking for free address space...";
constexpr char kClosing[] = "End of address space check";
constexpr char kRegion[] = "Mb available from 0x";

bool contains(const char *line, size_t size, const char *words, size_t n) {
  if (size < n) return false;
  for (const char *at = line;
       (at = static_cast<const char *>(std::memchr(
            at, words[0], size - static_cast<size_t>(at - line)))) != nullptr;
       ++at) {
    if (static_cast<size_t>(line + size - at) < n) return false;
    if (std::memcmp(at, words, n) == 0) return true;
  }
  return false;
}

uint64_t hex(const char **at, const char *end) {
  uint64_t value = 0;
  for (; *at < end; ++*at) {
    const char c = **at;
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return value;
}

// A line's kind and, for a region line, its range.
struct Record {
  uint32_t begin;
  uint32_t size;
  uint8_t kind;  // 0 other, 1 opening, 2 region, 3 closing
  uint64_t start;
  uint64_t end;
};

Record classify(const char *text, uint32_t begin, uint32_t size) {
  const char *line = text + begin;
  size_t n = size;
  if (n > 0 && line[n - 1] == '\r') --n;
  Record record{begin, size, 0, 0, 0};
  const char *found = nullptr;
  if (n > sizeof kRegion) {
    const void *from = std::memchr(line, 'M', n);
    if (from != nullptr &&
        static_cast<size_t>(line + n - static_cast<const char *>(from)) >
            sizeof kRegion &&
        std::memcmp(from, kRegion, sizeof kRegion - 1) == 0) {
      found = static_cast<const char *>(from);
    }
  }
  if (found != nullptr) {
    const char *at = found + sizeof kRegion - 1;
    record.start = hex(&at, line + n);
    at += 5;  // " to 0x"
    if (at < line + n) record.end = hex(&at, line + n);
    record.kind = 2;
  } else if (contains(line, n, kOpening, sizeof kOpening - 1)) {
    record.kind = 1;
  } else if (contains(line, n, kClosing, sizeof kClosing - 1)) {
    record.kind = 3;
  }
  return record;
}

bool handedWhole = false;

// A report as a whole: its label and its regions.
struct WholeReport {
  std::string label;
  std::vector<std::pair<uint64_t, uint64_t>> regions;
};

// A report's figures, kept for the figures of the whole read.
struct Figures {
  uint64_t total = 0;
  uint64_t largest = 0;
  uint32_t regions = 0;
};

void writeRow(uint64_t number, const Figures &figures, std::string *rows) {
  char row[128];
  const int size =
      std::snprintf(row, sizeof row, "%8llu %4u %10.3f %10.3f\n",
                    static_cast<unsigned long long>(number), figures.regions,
                    static_cast<double>(figures.total) / 1048576.0,
                    static_cast<double>(figures.largest) / 1048576.0);
  rows->append(row, static_cast<size_t>(size));
}

void addRegion(Figures *figures, uint64_t start, uint64_t end) {
  const uint64_t size = end > start ? end - start : 0;
  figures->total += size;
  if (size > figures->largest) figures->largest = size;
  ++figures->regions;
}

// The read's own figures, in order.
struct Read {
  uint64_t reports = 0;
  uint64_t lowest = UINT64_MAX;
  uint64_t labelBytes = 0;
  void take(const Figures &figures) {
    ++reports;
    if (figures.largest < lowest) lowest = figures.largest;
  }
};

void writeOut(const std::string &text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t wrote = ::write(1, text.data() + at, text.size() - at);
    if (wrote <= 0) std::exit(1);
    at += static_cast<size_t>(wrote);
  }
}

int lineByLine(int fd) {
  std::vector<char> buffer(kBlock + 65536);
  size_t held = 0;
  std::string rows;
  Read read;
  Figures current;
  bool open = false;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + held, kBlock);
    if (got < 0) return 1;
    const size_t size = held + static_cast<size_t>(got);
    size_t at = 0;
    for (;;) {
      const auto *newline = static_cast<const char *>(
          std::memchr(buffer.data() + at, '\n', size - at));
      if (newline == nullptr) break;
      const auto end = static_cast<size_t>(newline - buffer.data());
      const Record record = classify(buffer.data(), static_cast<uint32_t>(at),
                                     static_cast<uint32_t>(end - at));
      if (record.kind == 1) {
        current = Figures{};
        open = true;
      } else if (record.kind == 2 && open) {
        addRegion(&current, record.start, record.end);
      } else if (record.kind == 3 && open) {
        writeRow(read.reports + 1, current, &rows);
        read.take(current);
        open = false;
      }
      at = end + 1;
    }
    if (rows.size() >= kBlock) {
      writeOut(rows);
      rows.clear();
    }
    held = size - at;
    std::memmove(buffer.data(), buffer.data() + at, held);
    if (got == 0) break;
  }
  writeOut(rows);
  std::fprintf(stderr, "%llu reports, lowest largest %llu\n",
               static_cast<unsigned long long>(read.reports),
               static_cast<unsigned long long>(read.lowest));
  return 0;
}

// A block and what its worker makes of it: the compact result.
struct Block {
  uint64_t offset = 0;
  size_t size = 0;
  std::unique_ptr<char[]> text{new char[kBlock]};
  std::vector<Record> records;
  // The region lines before its first opening line (the report begun
  // before it), its reports' figures and rows, and the report it leaves
  // open.
  Figures head;
  bool headCloses = false;
  std::vector<Figures> reports;
  std::vector<WholeReport> whole;  // handedWhole: each report's
  size_t wholeCount = 0;
  std::string rows;
  bool endsOpen = false;
  Figures tail;
  size_t worker = 0;
  bool done = false;
};

class Pool {
 public:
  Pool(int fd, unsigned threads) : fd_(fd), spare_(threads) {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back(&Pool::work, this, i);
    }
  }
  ~Pool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    more_.notify_all();
    for (std::thread &thread : threads_) thread.join();
  }
  void send(uint64_t offset, size_t size) {
    auto job = std::make_unique<Job>();
    job->offset = offset;
    job->size = size;
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(job.get());
    inFlight_.push_back(std::move(job));
    more_.notify_one();
  }
  size_t inFlight() const { return inFlight_.size(); }
  // The oldest block, done; given back with giveBack.
  Block *oldest() {
    std::unique_lock<std::mutex> lock(mutex_);
    front_.wait(lock, [this] {
      return inFlight_.front()->block != nullptr && inFlight_.front()->done;
    });
    return inFlight_.front()->block;
  }
  void giveBack() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Block *block = inFlight_.front()->block;
    spare_[block->worker].push_back(block);
    inFlight_.pop_front();
  }

 private:
  struct Job {
    uint64_t offset;
    size_t size;
    Block *block = nullptr;
    bool done = false;
  };

  void work(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      more_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      Job *job = waiting_.front();
      waiting_.pop_front();
      Block *block = nullptr;
      if (!spare_[index].empty()) {
        block = spare_[index].back();
        spare_[index].pop_back();
      }
      if (block == nullptr) {
        owned_.push_back(std::make_unique<Block>());
        block = owned_.back().get();
      }
      lock.unlock();
      block->worker = index;
      block->offset = job->offset;
      block->size = job->size;
      fill(block);
      lock.lock();
      job->block = block;
      job->done = true;
      if (job == inFlight_.front().get()) front_.notify_one();
    }
  }

  void fill(Block *block) {
    size_t got = 0;
    while (got < block->size) {
      const ssize_t n = ::pread(fd_, block->text.get() + got, block->size - got,
                                static_cast<off_t>(block->offset + got));
      if (n <= 0) std::exit(1);
      got += static_cast<size_t>(n);
    }
    block->records.clear();
    const char *text = block->text.get();
    size_t at = 0;
    while (at < block->size) {
      const auto *newline = static_cast<const char *>(
          std::memchr(text + at, '\n', block->size - at));
      const size_t end = newline == nullptr
                             ? block->size
                             : static_cast<size_t>(newline - text);
      block->records.push_back(classify(text, static_cast<uint32_t>(at),
                                        static_cast<uint32_t>(end - at)));
      at = end + 1;
    }
    block->head = Figures{};
    block->headCloses = false;
    block->reports.clear();
    block->wholeCount = 0;
    block->rows.clear();
    bool inHead = true;
    bool open = false;
    Figures current;
    WholeReport *whole = nullptr;
    for (const Record &record : block->records) {
      if (record.kind == 1) {
        inHead = false;
        current = Figures{};
        open = true;
        if (handedWhole) {
          if (block->wholeCount == block->whole.size()) {
            block->whole.emplace_back();
          }
          whole = &block->whole[block->wholeCount];
          whole->label.assign(text + record.begin, record.size / 2);
          whole->regions.clear();
        }
      } else if (record.kind == 2) {
        if (inHead) addRegion(&block->head, record.start, record.end);
        if (open) addRegion(&current, record.start, record.end);
        if (open && whole != nullptr) {
          whole->regions.emplace_back(record.start, record.end);
        }
      } else if (record.kind == 3) {
        if (inHead) {
          block->headCloses = true;
          inHead = false;
        } else if (open) {
          block->reports.push_back(current);
          if (whole != nullptr) ++block->wholeCount;
          whole = nullptr;
          open = false;
        }
      }
    }
    block->endsOpen = open;
    block->tail = current;
    // Numbered in the row from 0 within the block: the reading thread
    // knows the numbers before it only once it has the blocks before.
    for (size_t i = 0; i < block->reports.size(); ++i) {
      writeRow(i, block->reports[i], &block->rows);
    }
  }

  int fd_;
  std::vector<std::vector<Block *>> spare_;
  std::deque<std::unique_ptr<Job>> inFlight_;
  std::deque<Job *> waiting_;
  std::vector<std::unique_ptr<Block>> owned_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable more_;
  std::condition_variable front_;
  bool stopping_ = false;
};

int threaded(int fd, unsigned threads) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return 1;
  const auto bytes = static_cast<uint64_t>(status.st_size);
  Pool pool(fd, threads);
  Read read;
  Figures straddling;
  bool open = false;
  std::string straddlingRow;
  const auto takeOldest = [&] {
    Block *block = pool.oldest();
    // The report begun before the block: its head's regions, ended by
    // its closing line or cut off by its first opening line.
    straddlingRow.clear();
    if (open) {
      straddling.total += block->head.total;
      straddling.regions += block->head.regions;
      if (block->head.largest > straddling.largest) {
        straddling.largest = block->head.largest;
      }
      if (block->headCloses || !block->reports.empty() || block->endsOpen) {
        writeRow(read.reports + 1, straddling, &straddlingRow);
        read.take(straddling);
        open = false;
      }
    }
    if (handedWhole) {
      // Each report read again whole, as the reader's sink reads it.
      for (size_t i = 0; i < block->wholeCount; ++i) {
        const WholeReport &whole = block->whole[i];
        Figures figures;
        for (const auto &[start, end] : whole.regions) {
          addRegion(&figures, start, end);
        }
        read.labelBytes += whole.label.size();
        read.take(figures);
      }
    } else {
      for (const Figures &figures : block->reports) read.take(figures);
    }
    if (block->endsOpen) {
      straddling = block->tail;
      open = true;
    }
    iovec pieces[2] = {{straddlingRow.data(), straddlingRow.size()},
                       {block->rows.data(), block->rows.size()}};
    size_t left = pieces[0].iov_len + pieces[1].iov_len;
    while (left > 0) {
      const ssize_t wrote = ::writev(1, pieces, 2);
      if (wrote <= 0) std::exit(1);
      left -= static_cast<size_t>(wrote);
      auto done = static_cast<size_t>(wrote);
      for (iovec &piece : pieces) {
        const size_t take = done < piece.iov_len ? done : piece.iov_len;
        piece.iov_base = static_cast<char *>(piece.iov_base) + take;
        piece.iov_len -= take;
        done -= take;
      }
    }
    pool.giveBack();
  };
  char look[4096];
  uint64_t at = 0;
  while (at < bytes) {
    size_t size =
        bytes - at < kBlock ? static_cast<size_t>(bytes - at) : kBlock;
    if (at + size < bytes) {
      const ssize_t got = ::pread(fd, look, sizeof look,
                                  static_cast<off_t>(at + size - sizeof look));
      if (got != static_cast<ssize_t>(sizeof look)) return 1;
      size_t end = sizeof look;
      while (end > 0 && look[end - 1] != '\n') --end;
      if (end == 0) return 1;  // no line this long in the benchmark's log
      size = size - sizeof look + end;
    }
    while (pool.inFlight() >= 2 * threads) takeOldest();
    pool.send(at, size);
    at += size;
  }
  while (pool.inFlight() > 0) takeOldest();
  std::fprintf(stderr, "%llu reports, lowest largest %llu, labels %llu\n",
               static_cast<unsigned long long>(read.reports),
               static_cast<unsigned long long>(read.lowest),
               static_cast<unsigned long long>(read.labelBytes));
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "whole") == 0)) {
    std::fprintf(stderr, "usage: threads_control FILE THREADS [whole]\n");
    return 2;
  }
  handedWhole = argc == 4;
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const auto threads = static_cast<unsigned>(std::atoi(argv[2]));
  return threads == 0 ? lineByLine(fd) : threaded(fd, threads);
}
