/*
 * Reads section files and sorts their items on detached worker threads, and hands each result to
 * whoever asks for it by index. Workers and loader share one TShared: a worker claims the next
 * index, reads the file, publishes Read, sorts, then publishes Done or Failed. Lock guards the
 * claims and the slots, and each publication wakes the threads blocked in Wait. CallLock is
 * separate and only orders the `settled` calls against the destructor.
 */
#include "glossary_files/section_loader.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "ListService/ordering.h"
#include "glossary_files/glossary_files.h"

namespace {

std::atomic<int> BusyWorkers{0};

// Guards ReadHook. Workers copy the hook under it and call the copy unlocked, so a hook that
// blocks holds up neither SetReadHook nor the other workers.
std::mutex HookLock;
TSectionLoader::TReadHook ReadHook;

// Counts one section under way for Busy().
struct TBusy {
  TBusy() { BusyWorkers.fetch_add(1); }
  ~TBusy() { BusyWorkers.fetch_sub(1); }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;
};

}  // namespace

TSectionLoader::TSectionLoader(std::vector<TSource> sources, unsigned threads,
                               std::function<void(size_t)> settled)
    : State(std::make_shared<TShared>()) {
  // All of this is in place before the first thread starts. Slots is not resized afterwards, so a
  // reference to a slot stays valid while others are filled.
  State->Sources = std::move(sources);
  State->Slots.resize(State->Sources.size());
  State->OnSettled = std::move(settled);
  // hardware_concurrency may be 0 when unknown, which the clamp turns into one thread; 6 gives 3
  // and 16 gives 4. An empty list then starts no thread.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  threads = static_cast<unsigned>(std::min<size_t>(threads, State->Sources.size()));
  // Each worker keeps the shared state alive, so that it can be left to finish on its own.
  for (unsigned t = 0; t < threads; ++t) std::thread([state = State] { Work(state); }).detach();
}

std::vector<TSectionLoader::TSource> TSectionLoader::SectionSources(const TTLarray& lists,
                                                                    const std::string& texts) {
  std::vector<TSource> sources;
  sources.reserve(lists.size());
  for (const TTLlist& section : lists)
    sources.push_back({SectionFilePath(texts, section.FileName), section.Name});
  return sources;
}

// Taking CallLock waits out a `settled` call under way, so `settled` must neither destroy the
// loader nor wait for the thread that does.
TSectionLoader::~TSectionLoader() {
  State->Stop = true;
  // After this no worker calls `settled` again: it may refer to what goes away with us.
  std::lock_guard<std::mutex> hold(State->CallLock);
  State->OnSettled = nullptr;
}

int TSectionLoader::Busy() { return BusyWorkers.load(); }

void TSectionLoader::SetReadHook(TReadHook hook) {
  std::lock_guard<std::mutex> hold(HookLock);
  ReadHook = std::move(hook);
}

void TSectionLoader::Work(const std::shared_ptr<TShared>& state) {
  TShared& s = *state;
  auto settled = [&](size_t j) {
    std::lock_guard<std::mutex> hold(s.CallLock);
    if (s.OnSettled) s.OnSettled(j);
  };
  for (;;) {
    size_t j;
    {
      std::lock_guard<std::mutex> hold(s.Lock);
      if (s.Stop || s.Next >= s.Sources.size()) return;
      j = s.Next++;
    }
    const TBusy busy;
    // Sources never changes, and slot j is this worker's until it is published.
    TTLitems items;
    size_t replaced = 0;
    std::exception_ptr error;
    TReadHook hook;
    {
      std::lock_guard<std::mutex> hold(HookLock);
      hook = ReadHook;
    }
    if (hook) hook(s.Sources[j].Path, s.Stop);
    try {
      items =
          ReadSectionFile(s.Sources[j].Path, s.Sources[j].Sect, ReadChunkBytes, &replaced, &s.Stop);
    } catch (...) {
      error = std::current_exception();
    }
    // A read cut short by Stop may have left only part of the items, so nothing is published.
    if (s.Stop) return;
    {
      std::lock_guard<std::mutex> hold(s.Lock);
      s.Slots[j].State = error ? TState::Failed : TState::Read;
      s.Slots[j].Error = error;
      s.Slots[j].Replaced = replaced;
    }
    // All waiters are woken, since they share one condition variable but may wait for different
    // sections.
    s.Changed.notify_all();
    if (error) {
      settled(j);
      continue;
    }
    try {
      SortItems(items);
    } catch (...) {
      error = std::current_exception();
    }
    if (s.Stop) return;
    {
      std::lock_guard<std::mutex> hold(s.Lock);
      s.Slots[j].State = error ? TState::Failed : TState::Done;
      s.Slots[j].Error = error;
      s.Slots[j].Items = std::move(items);
    }
    s.Changed.notify_all();
    settled(j);
  }
}

// Relies on the order in which TState is declared: WaitRead is content with Read or Done. A
// failure stays in its slot and is raised again by each later call, on the caller's thread.
void TSectionLoader::Wait(size_t j, TState atLeast) {
  std::unique_lock<std::mutex> hold(State->Lock);
  TSlot& slot = State->Slots[j];
  State->Changed.wait(hold, [&] {
    return slot.State == TState::Failed ||
           static_cast<int>(slot.State) >= static_cast<int>(atLeast);
  });
  if (slot.State == TState::Failed) std::rethrow_exception(slot.Error);
}

void TSectionLoader::WaitRead(size_t j) { Wait(j, TState::Read); }

TTLitems TSectionLoader::Take(size_t j, size_t* replaced) {
  Wait(j, TState::Done);
  std::lock_guard<std::mutex> hold(State->Lock);
  if (replaced != nullptr) *replaced = State->Slots[j].Replaced;
  return std::move(State->Slots[j].Items);
}

bool TSectionLoader::Settled(size_t j) {
  std::lock_guard<std::mutex> hold(State->Lock);
  return State->Slots[j].State == TState::Done || State->Slots[j].State == TState::Failed;
}
