// Reads and orders the files of a section list on worker threads, ahead of the thread that
// takes them. Sections are started in list order, so the one taken next is usually ready or
// under way; whoever takes them sees each section's result, or its error, in its own turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ListService/ttl_types.h"

class TSectionLoader {
 public:
  // One section's file and the Sect its entries get.
  struct TSource {
    std::string Path;
    std::string Sect;
    friend bool operator==(const TSource&, const TSource&) = default;
  };

  // Starts reading and ordering every source (LoadSection) on up to `threads` threads
  // (0: up to four, fewer on a smaller machine). `settled`, when given, is called on a worker
  // thread, with no lock held, each time a section is ordered or has failed.
  explicit TSectionLoader(std::vector<TSource> sources, unsigned threads = 0,
                          std::function<void(size_t)> settled = {});
  // Lets the sections under way finish and drops every result not taken.
  ~TSectionLoader();
  TSectionLoader(const TSectionLoader&) = delete;
  TSectionLoader& operator=(const TSectionLoader&) = delete;

  // The sources given at construction, in order.
  const std::vector<TSource>& Sources() const { return Sources_; }

  // The files of the sections `lists` in list order, in the Texts folder `texts` (ending
  // with "/"), each with its section's Name as Sect.
  static std::vector<TSource> SectionSources(const TTLarray& lists, const std::string& texts);

  // Waits until section j's file has been read; raises its reading error.
  void WaitRead(size_t j);
  // Waits until section j is ordered and hands it over (once); raises its error. `replaced`,
  // when given, receives the characters its file held that Windows-1250 lacks.
  TTLitems Take(size_t j, size_t* replaced = nullptr);
  // Whether section j is ordered or has failed, so that Take would not wait.
  bool Settled(size_t j);

 private:
  enum class TState { Waiting, Read, Done, Failed };
  struct TSlot {
    TState State = TState::Waiting;
    TTLitems Items;
    size_t Replaced = 0;
    std::exception_ptr Error;
  };

  void Work();
  void Wait(size_t j, TState atLeast);

  std::vector<TSource> Sources_;
  std::function<void(size_t)> OnSettled;
  std::vector<TSlot> Slots;
  size_t Next = 0;  // the next source a worker starts
  bool Stop = false;
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<std::thread> Workers;
};
