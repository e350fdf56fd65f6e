#include "glossary_files/section_loader.h"

#include <algorithm>
#include <utility>

#include "ListService/ordering.h"
#include "glossary_files/glossary_files.h"

TSectionLoader::TSectionLoader(std::vector<TSource> sources, unsigned threads,
                               std::function<void(size_t)> settled)
    : Sources_(std::move(sources)), OnSettled(std::move(settled)), Slots(Sources_.size()) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  threads = static_cast<unsigned>(std::min<size_t>(threads, Sources_.size()));
  for (unsigned t = 0; t < threads; ++t) Workers.emplace_back([this] { Work(); });
}

std::vector<TSectionLoader::TSource> TSectionLoader::SectionSources(const TTLarray& lists,
                                                                    const std::string& texts) {
  std::vector<TSource> sources;
  sources.reserve(lists.size());
  for (const TTLlist& section : lists)
    sources.push_back({SectionFilePath(texts, section.FileName), section.Name});
  return sources;
}

TSectionLoader::~TSectionLoader() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    Stop = true;
  }
  for (std::thread& w : Workers) w.join();
}

void TSectionLoader::Work() {
  for (;;) {
    size_t j;
    {
      std::lock_guard<std::mutex> hold(Lock);
      if (Stop || Next >= Sources_.size()) return;
      j = Next++;
    }
    // Sources_ never changes, and slot j is this worker's until it is published.
    TTLitems items;
    size_t replaced = 0;
    std::exception_ptr error;
    try {
      items = ReadSectionFile(Sources_[j].Path, Sources_[j].Sect, ReadChunkBytes, &replaced);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> hold(Lock);
      Slots[j].State = error ? TState::Failed : TState::Read;
      Slots[j].Error = error;
      Slots[j].Replaced = replaced;
    }
    Changed.notify_all();
    if (error) {
      if (OnSettled) OnSettled(j);
      continue;
    }
    try {
      SortItems(items);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> hold(Lock);
      Slots[j].State = error ? TState::Failed : TState::Done;
      Slots[j].Error = error;
      Slots[j].Items = std::move(items);
    }
    Changed.notify_all();
    if (OnSettled) OnSettled(j);
  }
}

void TSectionLoader::Wait(size_t j, TState atLeast) {
  std::unique_lock<std::mutex> hold(Lock);
  Changed.wait(hold, [&] {
    return Slots[j].State == TState::Failed ||
           static_cast<int>(Slots[j].State) >= static_cast<int>(atLeast);
  });
  if (Slots[j].State == TState::Failed) std::rethrow_exception(Slots[j].Error);
}

void TSectionLoader::WaitRead(size_t j) { Wait(j, TState::Read); }

TTLitems TSectionLoader::Take(size_t j, size_t* replaced) {
  Wait(j, TState::Done);
  std::lock_guard<std::mutex> hold(Lock);
  if (replaced != nullptr) *replaced = Slots[j].Replaced;
  return std::move(Slots[j].Items);
}

bool TSectionLoader::Settled(size_t j) {
  std::lock_guard<std::mutex> hold(Lock);
  return Slots[j].State == TState::Done || Slots[j].State == TState::Failed;
}
