#include "toolkit/property.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace qv::toolkit {

namespace {
thread_local Observer* current_observer = nullptr;
thread_local std::deque<ChangeHandlerBase*>* pending_handlers = nullptr;

std::deque<ChangeHandlerBase*>& pending() {
  if (!pending_handlers) pending_handlers = new std::deque<ChangeHandlerBase*>();
  return *pending_handlers;
}

void erase_one(auto& list, auto* value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
}
}  // namespace

void fatal(std::string_view message) {
  std::fprintf(stderr, "internal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

Source::~Source() {
  for (Observer* observer : observers_) erase_one(observer->sources_, this);
}

void Source::track() const {
  if (current_observer) current_observer->add_source(this);
}

void Source::notify() const {
  if (observers_.empty()) return;
  // A dirty mark can add or remove links; work on a copy.
  auto copy = observers_;
  for (Observer* observer : copy) {
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) observer->mark_dirty();
  }
}

Observer::~Observer() { clear_dependencies(); }

void Observer::clear_dependencies() {
  for (const Source* source : sources_) erase_one(source->observers_, this);
  sources_.clear();
}

void Observer::add_source(const Source* source) {
  if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return;
  sources_.push_back(source);
  source->observers_.push_back(this);
}

EvaluationScope::EvaluationScope(Observer* observer) : previous_(current_observer) {
  current_observer = observer;
}
EvaluationScope::~EvaluationScope() { current_observer = previous_; }
Observer* EvaluationScope::current() { return current_observer; }

ChangeHandlerBase::~ChangeHandlerBase() {
  if (queued_) std::erase(pending(), this);
}

void ChangeHandlerBase::mark_dirty() {
  if (queued_) return;
  queued_ = true;
  pending().push_back(this);
}

std::size_t flush_change_handlers() {
  std::size_t ran = 0;
  auto& queue = pending();
  // A handler may change what other handlers watch; a cap stops two handlers that keep
  // changing each other from hanging the loop.
  while (!queue.empty() && ran < 10000) {
    ChangeHandlerBase* handler = queue.front();
    queue.pop_front();
    handler->run();
    ++ran;
  }
  return ran;
}

bool change_handlers_pending() { return !pending().empty(); }

}  // namespace qv::toolkit
