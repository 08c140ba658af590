// many_mappings.h: fills a process with a given number of mappings.
#ifndef TARQUELLON_BENCH_MANY_MAPPINGS_H_
#define TARQUELLON_BENCH_MANY_MAPPINGS_H_

#include <cstddef>
#include <vector>

// A reservation made of `count` mappings of one page each, for the life of
// the object. Sparse: a free gap of 17 MiB follows each mapping, so every
// gap is listed in the report (reserved a few dozen at a time, anywhere).
// Dense: the pages adjoin, with alternating protections so that the kernel
// cannot merge them.
class ManyMappings {
 public:
  enum Layout { dense, sparse };
  ManyMappings(size_t count, Layout layout);
  ~ManyMappings();
  ManyMappings(const ManyMappings &) = delete;
  ManyMappings &operator=(const ManyMappings &) = delete;

  bool ok() const { return !chunks_.empty(); }

 private:
  struct Chunk {
    void *base;
    size_t size;
  };
  void release();

  std::vector<Chunk> chunks_;  // none where the mappings could not be made
};

#endif  // TARQUELLON_BENCH_MANY_MAPPINGS_H_
