#pragma once
// Properties and bindings. A property holds a value or a binding; reading a property while a
// binding is evaluated records it as that binding's dependency; a change marks the dependents
// dirty, and a dirty binding is evaluated again only when it is read. Everything here lives on
// one thread (the UI thread); nothing is locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::toolkit {

// A broken invariant of the toolkit or of a component: the program stops with the message.
[[noreturn]] void fatal(std::string_view message);

class Observer;

// Something that can be read inside a binding and that tells its readers when it changes.
class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source();

  // Records this source as a dependency of the binding being evaluated, if any.
  void track() const;
  // Marks every dependent dirty.
  void notify() const;
  bool has_observers() const { return !observers_.empty(); }

 private:
  friend class Observer;
  mutable std::vector<Observer*> observers_;
};

// Something that reads sources during an evaluation and is marked dirty when one changes.
class Observer {
 public:
  Observer() = default;
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  virtual ~Observer();

  // Called when a source read at the last evaluation changed.
  virtual void mark_dirty() = 0;
  void clear_dependencies();
  bool has_dependencies() const { return !sources_.empty(); }

 private:
  friend class Source;
  friend class EvaluationScope;
  void add_source(const Source* source);
  std::vector<const Source*> sources_;
};

// Runs an evaluation on behalf of an observer: its dependencies are recorded afresh.
class EvaluationScope {
 public:
  explicit EvaluationScope(Observer* observer);  // null: reads are not recorded
  ~EvaluationScope();
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;
  static Observer* current();

 private:
  Observer* previous_;
};

// An observer that only remembers that something changed (a render pass, a layout cache).
class DirtyFlag : public Observer {
 public:
  explicit DirtyFlag(std::function<void()> on_dirty = {}) : on_dirty_(std::move(on_dirty)) {}
  void mark_dirty() override {
    if (dirty_) return;
    dirty_ = true;
    if (on_dirty_) on_dirty_();
  }
  bool dirty() const { return dirty_; }
  void set_clean() { dirty_ = false; }
  void set_dirty() { dirty_ = true; }

 private:
  bool dirty_ = true;
  std::function<void()> on_dirty_;
};

namespace detail {

// The value cell of a property; a two-way link shares one cell between two properties.
template <class T>
class Cell final : public Source, public Observer {
 public:
  explicit Cell(T value) : value_(std::move(value)) {}

  const T& get() {
    if (evaluating_) fatal("binding loop: a property was read while its own binding was evaluated");
    if (binding_ && dirty_) evaluate();
    track();
    return value_;
  }
  const T& get_untracked() {
    if (evaluating_) fatal("binding loop: a property was read while its own binding was evaluated");
    if (binding_ && dirty_) evaluate();
    return value_;
  }
  void set(T value) {
    if (binding_) {
      binding_ = {};
      clear_dependencies();
      dirty_ = false;
    }
    if (value_ == value) return;
    value_ = std::move(value);
    notify();
  }
  void set_binding(std::function<T()> binding) {
    clear_dependencies();
    binding_ = std::move(binding);
    dirty_ = true;
    notify();
  }
  bool has_binding() const { return static_cast<bool>(binding_); }
  void mark_dirty() override {
    if (dirty_) return;
    dirty_ = true;
    notify();
  }

 private:
  void evaluate() {
    clear_dependencies();
    evaluating_ = true;
    T next = [&] {
      EvaluationScope scope(this);
      return binding_();
    }();
    evaluating_ = false;
    dirty_ = false;
    value_ = std::move(next);
  }

  T value_;
  std::function<T()> binding_;
  bool dirty_ = false;
  bool evaluating_ = false;
};

}  // namespace detail

template <class T>
class Property {
 public:
  Property() : cell_(std::make_shared<detail::Cell<T>>(T{})) {}
  explicit Property(T value) : cell_(std::make_shared<detail::Cell<T>>(std::move(value))) {}
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  // The value; inside a binding this records the dependency.
  T get() const { return cell_->get(); }
  T get_untracked() const { return cell_->get_untracked(); }
  // A plain value; it replaces a binding.
  void set(T value) { cell_->set(std::move(value)); }
  void set_binding(std::function<T()> binding) { cell_->set_binding(std::move(binding)); }
  bool has_binding() const { return cell_->has_binding(); }

  // Two-way link: from now on this property and `other` share other's cell (and its value
  // or binding). Readers of this property learn of the switch.
  void link(Property& other) {
    if (cell_ == other.cell_) return;
    auto old = std::move(cell_);
    cell_ = other.cell_;
    old->notify();
  }
  bool linked_with(const Property& other) const { return cell_ == other.cell_; }

 private:
  std::shared_ptr<detail::Cell<T>> cell_;
};

// A binding closure that reads a component through a weak reference: once the component is
// gone it yields the type's default instead of touching freed memory.
template <class C, class F>
auto weak_binding(const std::shared_ptr<C>& component, F body) {
  using R = decltype(body(*component));
  return [weak = std::weak_ptr<C>(component), body = std::move(body)]() -> R {
    if (auto strong = weak.lock()) return body(*strong);
    return R{};
  };
}

// A change handler: runs after the value it watches changed, from the event loop's turn (or
// from flush_change_handlers), with the new value.
class ChangeHandlerBase : public Observer {
 public:
  ~ChangeHandlerBase() override;
  void mark_dirty() override;
  virtual void run() = 0;

 protected:
  bool queued_ = false;
};

template <class T>
class ChangeHandler final : public ChangeHandlerBase {
 public:
  ChangeHandler() = default;
  ChangeHandler(std::function<T()> watched, std::function<void(const T&)> handler) {
    init(std::move(watched), std::move(handler));
  }
  void init(std::function<T()> watched, std::function<void(const T&)> handler) {
    watched_ = std::move(watched);
    handler_ = std::move(handler);
    EvaluationScope scope(this);
    last_ = watched_();
  }
  void run() override {
    queued_ = false;
    if (!watched_) return;
    clear_dependencies();
    T now = [&] {
      EvaluationScope scope(this);
      return watched_();
    }();
    if (now == last_) return;
    last_ = now;
    if (handler_) handler_(last_);
  }

 private:
  std::function<T()> watched_;
  std::function<void(const T&)> handler_;
  T last_{};
};

// Runs the change handlers whose values changed, until none is left; answers how many ran.
std::size_t flush_change_handlers();
bool change_handlers_pending();

// A typed callback with one handler. Invoking an empty slot does nothing (and answers the
// result type's default); replacing the handler while it runs is a programming error.
template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  void set_handler(std::function<R(Args...)> handler) {
    if (running_) fatal("a callback's handler was replaced while it ran");
    handler_ = std::move(handler);
  }
  bool has_handler() const { return static_cast<bool>(handler_); }
  R call(Args... args) {
    if (!handler_) return R();
    running_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{running_};
    return handler_(std::forward<Args>(args)...);
  }

 private:
  std::function<R(Args...)> handler_;
  bool running_ = false;
};

}  // namespace qv::toolkit
