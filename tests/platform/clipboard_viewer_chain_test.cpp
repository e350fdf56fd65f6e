// The viewer chain against viewers that follow the Windows protocol: each keeps its next
// viewer from joining, passes notices on, and keeps its next viewer current as others leave.
#include "platform/clipboard_viewer_chain.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace {

class TFakeClipboard : public TClipboardText {
 public:
  std::optional<std::string> ReadText() override { return std::nullopt; }
  void PutText(const std::string&) override { emit Changed(true); }
  void OtherProgramCopies() { emit Changed(false); }
};

class TTestViewer : public TClipboardViewer {
 public:
  TTestViewer(std::string name, TClipboardViewerChain& chain, std::vector<std::string>& log)
      : Name(std::move(name)), Chain(chain), Log(log) {}

  void Join() { NextViewer = Chain.SetClipboardViewer(this); }
  void Leave() { Chain.ChangeClipboardChain(this, NextViewer); }

  void WMDrawClipboard() override {
    Log.push_back(Name + (Chain.CurrentChangeIsOurs() ? " ours" : ""));
    if (OnDraw) OnDraw();
    TClipboardViewerChain::SendDrawClipboard(NextViewer);
  }
  void WMChangeCBChain(TClipboardViewer* leaving, TClipboardViewer* next) override {
    if (leaving == NextViewer)
      NextViewer = next;
    else
      TClipboardViewerChain::SendChangeCBChain(NextViewer, leaving, next);
  }

  std::string Name;
  TClipboardViewerChain& Chain;
  std::vector<std::string>& Log;
  TClipboardViewer* NextViewer = nullptr;
  std::function<void()> OnDraw;
};

class ClipboardViewerChainTest : public testing::Test {
 protected:
  // The log of the notices of `run`.
  std::vector<std::string> Notices(const std::function<void()>& run) {
    Log.clear();
    run();
    return Log;
  }

  TFakeClipboard Clipboard;
  TClipboardViewerChain Chain{Clipboard};
  std::vector<std::string> Log;
  TTestViewer A{"A", Chain, Log};
  TTestViewer B{"B", Chain, Log};
  TTestViewer C{"C", Chain, Log};
};

TEST_F(ClipboardViewerChainTest, JoiningReturnsThePreviousFirstAndNotifiesOnlyTheJoiner) {
  EXPECT_EQ(Notices([&] { A.Join(); }), std::vector<std::string>{"A"});
  EXPECT_EQ(A.NextViewer, nullptr);
  // B's own notice is not ours and stops at B: its next viewer is known only on return.
  EXPECT_EQ(Notices([&] { B.Join(); }), std::vector<std::string>{"B"});
  EXPECT_EQ(B.NextViewer, &A);
}

TEST_F(ClipboardViewerChainTest, ChangesTravelDownTheChainTellingWhetherTheyAreOurs) {
  A.Join();
  B.Join();
  C.Join();
  EXPECT_EQ(Notices([&] { Clipboard.OtherProgramCopies(); }),
            (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(Notices([&] { Clipboard.PutText("x"); }),
            (std::vector<std::string>{"C ours", "B ours", "A ours"}));
  EXPECT_FALSE(Chain.CurrentChangeIsOurs());
}

TEST_F(ClipboardViewerChainTest, LeavingClosesTheChainBehindTheViewer) {
  struct Case {
    const char* Leaving;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"B", {"C", "A"}},  // the middle: C takes A as its next
      {"C", {"B", "A"}},  // the first: B becomes first
      {"A", {"C", "B"}},  // the last: the message travels to B, which drops A
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Leaving);
    std::vector<std::string> log;
    TFakeClipboard clipboard;
    TClipboardViewerChain chain(clipboard);
    TTestViewer viewers[] = {{"A", chain, log}, {"B", chain, log}, {"C", chain, log}};
    for (TTestViewer& v : viewers) v.Join();
    for (TTestViewer& v : viewers)
      if (v.Name == c.Leaving) v.Leave();
    log.clear();
    clipboard.OtherProgramCopies();
    EXPECT_EQ(log, c.Expected);
  }
}

TEST_F(ClipboardViewerChainTest, TheLastViewerLeavingEmptiesTheChain) {
  A.Join();
  A.Leave();
  EXPECT_TRUE(Notices([&] { Clipboard.OtherProgramCopies(); }).empty());
  // A later viewer joins an empty chain.
  B.Join();
  EXPECT_EQ(B.NextViewer, nullptr);
}

TEST_F(ClipboardViewerChainTest, AWriteInsideANoticeIsANestedNoticeOfOurOwn) {
  std::vector<bool> oursAfterWrite;
  A.OnDraw = [&] {
    if (Chain.CurrentChangeIsOurs()) return;
    Clipboard.PutText("translation");
    oursAfterWrite.push_back(Chain.CurrentChangeIsOurs());
  };
  // Also inside the joining notice: the joiner is already first.
  EXPECT_EQ(Notices([&] { A.Join(); }), (std::vector<std::string>{"A", "A ours"}));
  EXPECT_EQ(Notices([&] { Clipboard.OtherProgramCopies(); }),
            (std::vector<std::string>{"A", "A ours"}));
  EXPECT_EQ(oursAfterWrite, (std::vector<bool>{false, false}));
}

}  // namespace
