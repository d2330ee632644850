// A stable merge sort that hands ranges of at most 11 elements to insertion
// sort; ties keep their order. Comparators give -1, 0 or 1.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvane {

// Sorts a vector, or a range of it, stably, with one scratch vector shared by all merges.
// StableSort checks the range, MergeSort halves it until InsertionSort can take a piece, and Merge
// joins two sorted neighbours. Comparator is the virtual form of the ordering, wrapped in a lambda
// so that both forms run the same code.
template <typename T> class Comparator {
public:
  virtual ~Comparator() = default;
  virtual int64_t Compare(const T& a, const T& b) const = 0;
};

namespace SortLibrary {

template <typename T, typename Cmp>
void InsertionSort(std::vector<T>& items, const Cmp& cmp, int64_t lo, int64_t hi) {
  for (int64_t i = lo + 1; i <= hi; ++i) {
    T key = std::move(items[i]);
    int64_t j = i - 1;
    // Stops at an equal element, so ties keep their order.
    while (j >= lo && cmp(items[j], key) > 0) {
      items[j + 1] = std::move(items[j]);
      --j;
    }
    items[j + 1] = std::move(key);
  }
}

template <typename T, typename Cmp>
void Merge(std::vector<T>& items, const Cmp& cmp, int64_t lo, int64_t mid, int64_t hi,
           std::vector<T>& scratch) {
  if (cmp(items[mid], items[mid + 1]) <= 0)
    return; // runs already in order
  int64_t i = lo;
  // Needs no bound: items[mid] was just found to sort after items[mid + 1], so `i` stops at `mid`
  // at the latest. For 1 4 6 | 3 5 it stops at the 4, and only 4 and 6 go to scratch.
  while (cmp(items[i], items[mid + 1]) <= 0)
    ++i;
  scratch.clear();
  for (int64_t k = i; k <= mid; ++k)
    scratch.push_back(std::move(items[k]));
  size_t t = 0;
  int64_t j = mid + 1;
  while (true) {
    if (cmp(scratch[t], items[j]) <= 0) {
      items[i] = std::move(scratch[t++]);
    } else {
      items[i] = std::move(items[j++]);
    }
    ++i;
    // What is left of the right run already lies in its place.
    if (t == scratch.size())
      return;
    if (j > hi) {
      while (t < scratch.size())
        items[i++] = std::move(scratch[t++]);
      return;
    }
  }
}

template <typename T, typename Cmp>
void MergeSort(std::vector<T>& items, const Cmp& cmp, int64_t lo, int64_t hi,
               std::vector<T>& scratch) {
  if (hi - lo <= 10) {
    InsertionSort(items, cmp, lo, hi);
    return;
  }
  const int64_t mid = lo + (hi - lo) / 2;
  MergeSort(items, cmp, lo, mid, scratch);
  MergeSort(items, cmp, mid + 1, hi, scratch);
  Merge(items, cmp, lo, mid, hi, scratch);
}

// Sorts items[first..last] (inclusive); `cmp(a, b)` gives <0, 0 or >0.
template <typename T, typename Cmp>
void StableSort(std::vector<T>& items, const Cmp& cmp, int64_t first, int64_t last) {
  // An empty vector comes with `last` = -1 and returns here; a range reaching outside the vector
  // is left as it is.
  if (first < 0 || last >= static_cast<int64_t>(items.size()) || last <= first)
    return;
  std::vector<T> scratch;
  MergeSort(items, cmp, first, last, scratch);
}

template <typename T, typename Cmp> void StableSort(std::vector<T>& items, const Cmp& cmp) {
  StableSort(items, cmp, 0, static_cast<int64_t>(items.size()) - 1);
}

// The same through the Comparator interface.
template <typename T> void StableSort(std::vector<T>& items, const Comparator<T>& comparator) {
  StableSort(items, [&](const T& a, const T& b) { return comparator.Compare(a, b); });
}

} // namespace SortLibrary

} // namespace sorvane
