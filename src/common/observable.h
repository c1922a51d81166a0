// Change signals of the program's own state, in plain C++: a Signal calls
// the functions connected to it; a Connection ends its function's turn when
// it goes, so an observer that dies cannot be called afterwards. Observable
// holds one value and ObservableList one list; each tells its signal only
// when what it holds really changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace orv {

namespace signal_detail {
struct SlotsBase {
  virtual ~SlotsBase() = default;
  virtual void Remove(uint64_t id) = 0;
};
}  // namespace signal_detail

// Disconnects its function when it is destroyed or Disconnect is called.
// Outliving the signal is harmless.
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<signal_detail::SlotsBase> slots, uint64_t id)
      : slots_(std::move(slots)), id_(id) {}
  ~Connection() { Disconnect(); }
  Connection(Connection&& other) noexcept
      : slots_(std::move(other.slots_)), id_(std::exchange(other.id_, 0)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      slots_ = std::move(other.slots_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Disconnect() {
    if (auto slots = slots_.lock()) slots->Remove(id_);
    slots_.reset();
    id_ = 0;
  }
  bool Connected() const { return id_ != 0 && !slots_.expired(); }

 private:
  std::weak_ptr<signal_detail::SlotsBase> slots_;
  uint64_t id_ = 0;
};

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // The function is called at every Emit until the answer goes.
  [[nodiscard]] Connection Connect(Slot slot) {
    const uint64_t id = ++slots_->last_id;
    slots_->entries.push_back({id, std::make_shared<Slot>(std::move(slot))});
    return Connection(slots_, id);
  }

  // Calls every connected function in the order of connection. A function
  // disconnected by an earlier one in the same emission is not called; one
  // connected during it waits for the next.
  void Emit(const Args&... args) {
    // The signal may go with its owner inside a function it calls.
    const std::shared_ptr<Slots> keep = slots_;
    const std::vector<Entry> snapshot = keep->entries;
    for (const Entry& entry : snapshot) {
      if (keep->Contains(entry.id)) (*entry.slot)(args...);
    }
  }

  size_t ConnectionCount() const { return slots_->entries.size(); }

 private:
  struct Entry {
    uint64_t id;
    std::shared_ptr<Slot> slot;
  };
  struct Slots final : signal_detail::SlotsBase {
    std::vector<Entry> entries;
    uint64_t last_id = 0;
    void Remove(uint64_t id) override {
      std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    bool Contains(uint64_t id) const {
      for (const Entry& e : entries) {
        if (e.id == id) return true;
      }
      return false;
    }
  };
  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

// One value with its change signal. Assigning an equal value tells nobody.
// It reads like the value it holds, so code that used a plain member keeps
// reading and assigning it as before.
template <typename T>
class Observable {
 public:
  Observable() = default;
  explicit Observable(T value) : value_(std::move(value)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }

  // Answers whether the value changed; Changed has run by then. The value
  // is taken by reference: a by-value parameter moved on into Set makes
  // g++ 12 at -O2 warn that the moved string may be uninitialized.
  bool Set(const T& value) {
    if (value == value_) return false;
    value_ = value;
    Changed.Emit(value_);
    return true;
  }
  Observable& operator=(const T& value) {
    Set(value);
    return *this;
  }

  // The few text operations the program's code uses on such a value.
  bool empty() const requires requires(const T& t) { t.empty(); }
  { return value_.empty(); }
  void clear() requires requires(T& t) { t.clear(); }
  { Set(T{}); }

  friend bool operator==(const Observable& a, const T& b) { return a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const Observable& o) {
    return out << o.value_;
  }

  Signal<const T&> Changed;

 private:
  T value_{};
};

// A list whose entries keep an identity through the changes around them, so
// that a window that asked a question about one entry acts on that entry
// afterwards even if others came or went meanwhile. Replacing the whole list
// with different entries gives every entry a new identity.
template <typename T>
class ObservableList {
 public:
  using Id = uint64_t;

  ObservableList() = default;
  ObservableList(const ObservableList&) = delete;
  ObservableList& operator=(const ObservableList&) = delete;

  const std::vector<T>& Items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](size_t index) const { return items_[index]; }

  // Answers whether the list changed.
  bool Assign(std::vector<T> items) {
    if (items == items_) return false;
    items_ = std::move(items);
    ids_.clear();
    for (size_t i = 0; i < items_.size(); ++i) ids_.push_back(++last_id_);
    Changed.Emit();
    return true;
  }
  void Append(T item) {
    items_.push_back(std::move(item));
    ids_.push_back(++last_id_);
    Changed.Emit();
  }
  // An index outside the list changes nothing.
  void Erase(size_t index) {
    if (index >= items_.size()) return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed.Emit();
  }
  void Replace(size_t index, T item) {
    if (index >= items_.size() || items_[index] == item) return;
    items_[index] = std::move(item);
    Changed.Emit();
  }

  // 0 for an index outside the list; no entry has that identity.
  Id IdAt(size_t index) const { return index < ids_.size() ? ids_[index] : 0; }
  // Where the entry `id` is now, or -1 when it has gone.
  int IndexOf(Id id) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == id && id != 0) return static_cast<int>(i);
    }
    return -1;
  }

  Signal<> Changed;

 private:
  std::vector<T> items_;
  std::vector<Id> ids_;
  Id last_id_ = 0;
};

}  // namespace orv
