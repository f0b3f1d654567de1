/*
 * Holds rows of data and reports changes to two kinds of listener: attached peers are told which
 * rows changed, and whatever has tracked the shared source is notified after them. A model alters
 * its rows first and then calls the matching notification, so a peer that reads back sees the new
 * state. Reading a row or the row count tracks the source, which ties the reader to later changes.
 */
#pragma once
// Models: rows of data that repeated children follow, with change notification.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/property.h"

namespace qv::toolkit {

// Told of a model's changes (a repeated holder).
class ModelPeer {
 public:
  virtual ~ModelPeer() = default;
  virtual void row_changed(std::size_t row) = 0;
  virtual void rows_added(std::size_t first, std::size_t count) = 0;
  virtual void rows_removed(std::size_t first, std::size_t count) = 0;
  virtual void reset() = 0;
};

// What a model shares with its peers: the list of peers and the source that bindings reading
// the model's rows depend on.
class ModelNotify {
 public:
  // The pointer is not owned, so a peer must detach before it is destroyed. Attaching twice means
  // being called twice; one detach removes both entries.
  void attach(ModelPeer* peer) { peers_.push_back(peer); }
  void detach(ModelPeer* peer) { std::erase(peers_, peer); }
  void track() const { source_.track(); }
  void row_changed(std::size_t row) {
    // The loop runs over a copy, so a peer may attach or detach from inside the call. One detached
    // midway is still called in this pass and has to stay alive until it ends.
    for (auto* p : std::vector<ModelPeer*>(peers_)) p->row_changed(row);
    source_.notify();
  }
  void rows_added(std::size_t first, std::size_t count) {
    for (auto* p : std::vector<ModelPeer*>(peers_)) p->rows_added(first, count);
    source_.notify();
  }
  void rows_removed(std::size_t first, std::size_t count) {
    for (auto* p : std::vector<ModelPeer*>(peers_)) p->rows_removed(first, count);
    source_.notify();
  }
  void reset() {
    for (auto* p : std::vector<ModelPeer*>(peers_)) p->reset();
    source_.notify();
  }

 private:
  std::vector<ModelPeer*> peers_;
  Source source_;
};

template <class T>
class Model {
 public:
  virtual ~Model() = default;
  virtual std::size_t row_count() const = 0;
  virtual std::optional<T> row_data(std::size_t row) const = 0;
  ModelNotify& notify() const { return notify_; }

 private:
  // Mutable because the const read methods also have to register their reader.
  mutable ModelNotify notify_;
};

template <class T>
class VectorModel final : public Model<T> {
 public:
  VectorModel() = default;
  explicit VectorModel(std::vector<T> rows) : rows_(std::move(rows)) {}
  std::size_t row_count() const override {
    this->notify().track();
    return rows_.size();
  }
  // Tracks before the range check, so a reader that asked beyond the end is tied to the model as
  // well.
  std::optional<T> row_data(std::size_t row) const override {
    this->notify().track();
    if (row >= rows_.size()) return std::nullopt;
    return rows_[row];
  }
  void set_row_data(std::size_t row, T value) {
    // A row out of range is ignored and nobody is notified.
    if (row >= rows_.size()) return;
    rows_[row] = std::move(value);
    this->notify().row_changed(row);
  }
  void push_back(T value) {
    rows_.push_back(std::move(value));
    this->notify().rows_added(rows_.size() - 1, 1);
  }
  void erase(std::size_t first, std::size_t count = 1) {
    if (first >= rows_.size()) return;
    // Compares with the rows that remain, since first + count could wrap. With 5 rows, erase(3, 9)
    // removes 2, and the peers are told 2.
    if (count > rows_.size() - first) count = rows_.size() - first;
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    this->notify().rows_removed(first, count);
  }
  void set_rows(std::vector<T> rows) {
    rows_ = std::move(rows);
    this->notify().reset();
  }

 private:
  std::vector<T> rows_;
};

template <class T>
using ModelRc = std::shared_ptr<Model<T>>;

}  // namespace qv::toolkit
