// What a reader carries from one file of a load to the next, owned by that
// reader. Each such state is a type of its reader's own that says, beside
// its fields, how a file read on a worker from an empty state joins the
// load: whether the file would read the same after the files before it, and
// what the state is after the file. The load's state holds one of each
// type a reader has used, and merges them all; a type without those two
// answers does not compile as carried state.
#pragma once

#include <cassert>
#include <concepts>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorvane {

// A field of a carried state that knows whether the file being read used
// the value the file before left (read before written since the file
// began). A parallel load reads a file from a fresh state and reads it again
// in order only when such a value was used and differs.
template <typename T> class CarriedValue {
public:
  CarriedValue() = default;
  CarriedValue(const CarriedValue&) = default;
  CarriedValue& operator=(const CarriedValue&) = default;
  template <typename U, typename = std::enable_if_t<!std::is_same_v<std::decay_t<U>, CarriedValue>>>
  CarriedValue& operator=(U&& v) {
    value_ = std::forward<U>(v);
    written_ = true;
    return *this;
  }
  template <typename U> CarriedValue& assign(U&& v) {
    value_ = std::forward<U>(v);
    written_ = true;
    return *this;
  }
  void clear() { *this = T(); }
  operator const T&() const { return get(); }
  template <typename V = T, typename = std::enable_if_t<std::is_same_v<V, std::string>>>
  operator std::string_view() const {
    return get();
  }
  const T& get() const {
    if (!written_)
      readBeforeWritten_ = true;
    return value_;
  }
  bool empty() const { return get().empty(); }

  // The value as it is, unread.
  const T& Peek() const { return value_; }
  // A file begins: nothing read, nothing written yet; the value stays.
  void BeginFile() {
    written_ = false;
    readBeforeWritten_ = false;
  }
  bool Written() const { return written_; }
  bool ReadBeforeWritten() const { return readBeforeWritten_; }

private:
  T value_{};
  bool written_ = false;
  mutable bool readBeforeWritten_ = false;
};

// A reader's carried state. `part` is the state one file left when read
// from an empty one: `ReadsAlike` tells whether that file reads the same
// after the state `s` that the files before it left; `CarryOn` makes `s`
// the state after that file.
template <typename T>
concept CarriedFromFileToFile = std::default_initializable<T> && std::movable<T> &&
    requires(T& s, const T& part) {
  { std::as_const(s).ReadsAlike(part) } -> std::same_as<bool>;
  { s.CarryOn(part) } -> std::same_as<void>;
  { T::kName } -> std::convertible_to<std::string_view>;
};

// The operations of one carried-state type, for the load and the reader
// table, which name a type by its kind.
struct CarriedKind {
  std::string_view name;
  std::shared_ptr<void> (*make)();
  bool (*readsAlike)(const void* state, const void* part);
  void (*carryOn)(void* state, const void* part);
};

template <CarriedFromFileToFile T> const CarriedKind& CarriedKindOf() {
  static const CarriedKind kind{.name = T::kName,
                                .make = [] { return std::shared_ptr<void>(std::make_shared<T>()); },
                                .readsAlike =
                                    [](const void* state, const void* part) {
                                      return static_cast<const T*>(state)->ReadsAlike(
                                          *static_cast<const T*>(part));
                                    },
                                .carryOn =
                                    [](void* state, const void* part) {
                                      static_cast<T*>(state)->CarryOn(*static_cast<const T*>(part));
                                    }};
  return kind;
}

// The carried states of one load (or of one file read on a worker), one of
// each type, made at first use.
class CarriedStates {
public:
  CarriedStates() = default;
  CarriedStates(const CarriedStates&) = delete;
  CarriedStates& operator=(const CarriedStates&) = delete;
  CarriedStates(CarriedStates&&) noexcept = default;
  CarriedStates& operator=(CarriedStates&&) noexcept = default;

  template <CarriedFromFileToFile T> T& Get() {
    return *static_cast<T*>(Obtain(CarriedKindOf<T>()));
  }
  // The state of type T, or none while no reader has used it.
  template <CarriedFromFileToFile T> const T* Find() const {
    return static_cast<const T*>(FindKind(CarriedKindOf<T>()));
  }

  // Whether every file-state of `part` reads alike after these states.
  bool ReadsAlike(const CarriedStates& part) const {
    for (const Slot& s : part.slots_) {
      const void* here = FindKind(*s.kind);
      const std::shared_ptr<void> fresh = here ? nullptr : s.kind->make();
      if (!s.kind->readsAlike(here ? here : fresh.get(), s.value.get()))
        return false;
    }
    return true;
  }
  // These states become those after the file that left `part`.
  void CarryOn(const CarriedStates& part) {
    for (const Slot& s : part.slots_)
      s.kind->carryOn(Obtain(*s.kind), s.value.get());
  }
  // The kinds present, in the order first used.
  std::vector<const CarriedKind*> Kinds() const {
    std::vector<const CarriedKind*> kinds;
    for (const Slot& s : slots_)
      kinds.push_back(s.kind);
    return kinds;
  }

private:
  struct Slot {
    const CarriedKind* kind;
    std::shared_ptr<void> value;
  };
  const void* FindKind(const CarriedKind& kind) const {
    for (const Slot& s : slots_) {
      if (s.kind == &kind)
        return s.value.get();
    }
    return nullptr;
  }
  void* Obtain(const CarriedKind& kind) {
    for (const Slot& s : slots_) {
      if (s.kind == &kind)
        return s.value.get();
    }
    slots_.push_back({&kind, kind.make()});
    return slots_.back().value.get();
  }

  std::vector<Slot> slots_;
};

} // namespace sorvane
