// Reads and orders the files of a section list on worker threads, ahead of the thread that
// takes them. Sections are started in list order, so the one taken next is usually ready or
// under way; whoever takes them sees each section's result, or its error, in its own turn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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
  // thread, with no lock of the loader held, each time a section is ordered or has failed;
  // never once the loader is destroyed.
  explicit TSectionLoader(std::vector<TSource> sources, unsigned threads = 0,
                          std::function<void(size_t)> settled = {});
  // Abandons the work without waiting for it: a file being read stops at its next chunk, a
  // section being ordered is finished by its worker in the background and dropped, and no
  // further section is started. Every result not taken is dropped.
  ~TSectionLoader();
  TSectionLoader(const TSectionLoader&) = delete;
  TSectionLoader& operator=(const TSectionLoader&) = delete;

  // The sources given at construction, in order.
  const std::vector<TSource>& Sources() const { return State->Sources; }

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

  // Sections that a worker is still reading or ordering, abandoned loaders' included: for
  // tests that look for work left behind.
  static int Busy();
  // For tests: `hook` is called on the worker right before each file is read, with the file's
  // path and the flag that abandoning the loader sets, so that a test can hold a read as a
  // huge file would; an empty hook removes it.
  using TReadHook = std::function<void(const std::string& path, const std::atomic<bool>& stop)>;
  static void SetReadHook(TReadHook hook);

 private:
  enum class TState { Waiting, Read, Done, Failed };
  struct TSlot {
    TState State = TState::Waiting;
    TTLitems Items;
    size_t Replaced = 0;
    std::exception_ptr Error;
  };
  // What the workers share with the loader; it lives as long as the last of them.
  struct TShared {
    std::vector<TSource> Sources;
    std::vector<TSlot> Slots;
    size_t Next = 0;  // the next source a worker starts
    std::atomic<bool> Stop{false};
    std::mutex Lock;
    std::condition_variable Changed;
    // Held while `settled` runs, so that the destructor can wait out a call under way.
    std::mutex CallLock;
    std::function<void(size_t)> OnSettled;
  };

  static void Work(const std::shared_ptr<TShared>& state);
  void Wait(size_t j, TState atLeast);

  std::shared_ptr<TShared> State;
};
