// Clipboard transfers through pipes, as the Wayland clipboard reads and writes them, and the
// rules for the types offered: complete, short, endless and silent writers; the notices.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/clipboard_service.h"
#include "platform/offer_text.h"
#include "platform/pipe_transfer.h"
#include "support/scripted_services.h"

namespace {

// Runs the pipe reader and writer against real pipes, with a thread playing the program at the
// other end, and then checks the type rules and the start notice. ReadThrough hands the read end
// to a reader and feeds the write end from the thread, so one helper serves complete, endless and
// silent writers. Reading is tried through the event loop and through the blocking Wait(). TPipe
// closes nothing itself, and its copies share the same descriptors.
struct TPipe {
  int Read = -1;
  int Write = -1;
  TPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      Read = fds[0];
      Write = fds[1];
    }
  }
};

// Runs a reader over `pipe` until it is done; `writer` feeds the write end on a thread.
std::optional<std::optional<QByteArray>> ReadThrough(TPipe pipe, std::function<void(int)> writer,
                                                     int timeoutMs, qsizetype cap, bool wait) {
  // The outer optional tells whether the reader reported at all, the inner one whether it
  // delivered a text. An empty text is a delivered one.
  std::optional<std::optional<QByteArray>> result;
  std::thread feeding([&] {
    writer(pipe.Write);
    // Closing the last write end is what the reader sees as end of file.
    if (pipe.Write >= 0) close(pipe.Write);
  });
  {
    // Lives in its own block so that it is gone before the join: a writer stuck on a full pipe
    // gets free only when the read end closes.
    TPipeReader reader(
        pipe.Read, [&](std::optional<QByteArray> bytes) { result = std::move(bytes); }, timeoutMs,
        cap);
    // The loop variant waits 2 seconds beyond the reader's own timeout, so the reader has time to
    // report giving up.
    if (wait)
      reader.Wait();
    else
      // The caller sees a missing result.
      (void)QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs + 2000);
  }
  feeding.join();
  return result;
}

// write() may take only part of the data, so it continues from `done`. It stops quietly on an
// error, such as a reader that has gone.
void WriteAll(int fd, const QByteArray& data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd, data.constData() + done, size_t(data.size() - done));
    if (put <= 0) return;
    done += put;
  }
}

}  // namespace

class WaylandTransferTest : public QObject {
  Q_OBJECT

 private slots:
  // The writers below outlive their readers, as the program's do.
  void initTestCase() { IgnoreBrokenPipes(); }
  void readsToEndOfFile_data();
  void readsToEndOfFile();
  void endlessWriterIsNoText();
  void silentWriterGivesUpInTime();
  void writerSurvivesAGoneReader();
  void writerSendsEveryByte_data();
  void writerSendsEveryByte();
  void offeredTypes();
  void noLinkBoxOncePerStart();
};

void WaylandTransferTest::readsToEndOfFile_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<bool>("wait");
  QTest::newRow("text, from the loop") << QByteArray("Health Potion") << false;
  QTest::newRow("text, waited for") << QByteArray("Léčivý lektvar") << true;
  QTest::newRow("nothing") << QByteArray() << false;
  QTest::newRow("10 MB") << QByteArray(10'000'000, 'a') << false;
  // The cap is inclusive: a text of exactly this length still arrives whole.
  QTest::newRow("exactly the cap") << QByteArray(kTransferCap, 'b') << true;
}

// A writer that closes early is indistinguishable from a short text: what came is the text.
void WaylandTransferTest::readsToEndOfFile() {
  QFETCH(QByteArray, data);
  QFETCH(bool, wait);
  const auto result = ReadThrough(
      TPipe(), [&](int fd) { WriteAll(fd, data); }, 5000, kTransferCap, wait);
  QVERIFY(result.has_value());
  QVERIFY(result->has_value());
  QCOMPARE(result->value(), data);
}

void WaylandTransferTest::endlessWriterIsNoText() {
  for (const bool wait : {false, true}) {
    const auto result = ReadThrough(
        TPipe(),
        [](int fd) {
          const QByteArray block(65536, 'x');
          // Ends only when a write fails because the reader is gone, which needs broken pipes to
          // be reported as errors and not as a signal that kills the process.
          while (write(fd, block.constData(), size_t(block.size())) > 0) {
          }
        },
        5000, kTransferCap, wait);
    QVERIFY(result.has_value());
    // Going over the cap yields no text at all, not a truncated one.
    QVERIFY(!result->has_value());
  }
}

void WaylandTransferTest::silentWriterGivesUpInTime() {
  for (const bool wait : {false, true}) {
    int held = -1;
    TPipe pipe;
    QElapsedTimer clock;
    clock.start();
    // The duplicate keeps the pipe open after ReadThrough closes its own end, so the reader gets
    // neither data nor end of file, and only the 300 ms timeout can finish it.
    const auto result = ReadThrough(
        pipe, [&](int fd) { held = dup(fd); }, 300, kTransferCap, wait);
    close(held);
    QVERIFY(result.has_value());
    QVERIFY(!result->has_value());
    // The lower bound leaves 10 ms for coarse timers, the upper one leaves room for a slow
    // machine.
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(clock.elapsed() < 3000);
  }
}

void WaylandTransferTest::writerSurvivesAGoneReader() {
  TPipe pipe;
  close(pipe.Read);
  // Nothing here deletes the writer. QPointer turns null when the object is destroyed, so that is
  // the sign that it finished by itself.
  QPointer<TPipeWriter> writer = new TPipeWriter(pipe.Write, QByteArray(1 << 20, 'z'));
  QTRY_VERIFY(writer.isNull());
}

void WaylandTransferTest::writerSendsEveryByte_data() {
  QTest::addColumn<QByteArray>("data");
  QByteArray mega(1 << 20, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
  // is (1792 + 1) & 0xFF = 1. Blocks that swap places therefore show up.
  for (qsizetype i = 0; i < mega.size(); ++i) mega[i] = char((i * 7 + i / 251) & 0xFF);
  QTest::newRow("1 MB, many times the pipe") << mega;
  QTest::newRow("a short text") << QByteArray("Léčivý lektvar");
  QTest::newRow("one byte") << QByteArray("x");
}

// The pipe holds 64 KiB: a longer text waits for the reader, which takes it slowly here, and
// arrives whole, up to its last byte.
void WaylandTransferTest::writerSendsEveryByte() {
  QFETCH(QByteArray, data);
  TPipe pipe;
  QByteArray got;
  std::thread reading([&] {
    char buffer[4096];
    for (int reads = 0;; ++reads) {
      const ssize_t n = read(pipe.Read, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, n);
      // Pausing after every fourth read, at most 16 KiB, lets the pipe fill up, so the writer has
      // to wait and resume.
      if (reads % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(pipe.Read);
  });
  QPointer<TPipeWriter> writer = new TPipeWriter(pipe.Write, data);
  const bool done = QTest::qWaitFor([&] { return writer.isNull(); }, kTransferTimeoutMs + 5000);
  if (!done) delete writer;  // closes the pipe, so the reader ends
  // `got` belongs to the thread until this join; only then may it be compared.
  reading.join();
  QVERIFY(done);
  QCOMPARE(got.size(), data.size());
  QVERIFY(got == data);
}

void WaylandTransferTest::offeredTypes() {
  using Types = std::vector<std::string>;
  // The best type stands last in the list, so the choice cannot rest on the order offered.
  QCOMPARE(PreferredTextType({"STRING", "text/plain", "text/plain;charset=utf-8"}).value(),
           std::string("text/plain;charset=utf-8"));
  QCOMPARE(PreferredTextType({"TEXT", "UTF8_STRING"}).value(), std::string("UTF8_STRING"));
  QVERIFY(!PreferredTextType(Types{"image/png"}).has_value());
  QVERIFY(!PreferredTextType(Types{}).has_value());
  QVERIFY(IsSecretHint("secret"));
  // Length 7 takes in the closing NUL, which some programs send along; the hint must still count.
  QVERIFY(IsSecretHint(QByteArray("secret\0", 7)));
  QVERIFY(!IsSecretHint("public"));
  // The explicit length keeps the bytes after the NUL in the array; the text must end before them.
  QCOMPARE(OfferedTextToCp1250(QByteArray("Kůň\0Knight", 11)), Cp1250Of("Kůň"));
  QCOMPARE(OfferedTextToCp1250("Дом"), std::string("???"));
}

void WaylandTransferTest::noLinkBoxOncePerStart() {
  TScriptedServices services;
  ConnectClipboardNotices({TClipboardPath::WaylandWithout, "wayland"}, services.Board, services);
  QTRY_COMPARE(services.Boxes.size(), size_t{1});
  // One more turn of the loop, so that a second box would show up in the count.
  QCoreApplication::processEvents();
  QCOMPARE(services.Boxes.size(), size_t{1});
  QCOMPARE(services.Boxes[0].Text, NoClipboardLinkText());
  QCOMPARE(services.Boxes[0].Caption, QStringLiteral("Trelvana"));
  QCOMPARE(services.Boxes[0].Icon, TMsgIcon::Information);

  TScriptedServices x11;
  ConnectClipboardNotices({TClipboardPath::X11, "xcb"}, x11.Board, x11);
  // An absence can only be checked after giving a late box time to appear.
  QTest::qWait(20);
  QVERIFY(x11.Boxes.empty());
}

// Pipes, timers and scripted boxes need only a QCoreApplication, so this runs without a display.
QTEST_GUILESS_MAIN(WaylandTransferTest)
#include "wayland_transfer_test.moc"
