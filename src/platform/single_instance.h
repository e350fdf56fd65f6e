// One running window per program folder. The first start over a folder holds a lock for its
// whole life and listens on a local socket, both named after the folder's real path and kept
// in the user's runtime folder. A later start over the same folder finds the lock taken, asks
// the running one through the socket to bring its window forward, and ends. A start over
// another folder runs side by side. The lock dies with its process, so a socket left behind by
// a killed process never blocks the next start. The lock file holds its holder's process id, so
// a later start can name a running one that does not answer (stopped or hung).
//
// The listening side reads a request of a few bytes at most: a connection that sends more
// without a line end, or stays silent for a few seconds, is dropped.
#pragma once

#include <QObject>
#include <QString>

#include <string>

class QLocalServer;
class QLocalSocket;
class QWidget;

// What a start over a program folder found.
enum class TInstanceClaim {
  Ours,          // this process runs over the folder and now listens
  Raised,        // another one runs over it and brought its window forward
  NotAnswering,  // another one holds the folder but gave no answer in time
};

class TSingleInstance final : public QObject {
  Q_OBJECT

 public:
  // `programFolder` is the folder whose glossary and settings the program uses; `runtimeFolder`
  // holds the lock and the socket (empty: the user's runtime folder).
  explicit TSingleInstance(const std::string& programFolder, QString runtimeFolder = {},
                           QObject* parent = nullptr);
  ~TSingleInstance() override;

  // Claims the folder, or asks the one that holds it to come forward. Touches no file of the
  // folder. Without a runtime folder we can write the program runs as it always did (Ours).
  TInstanceClaim Claim();

  // The process id the holder wrote into the lock, once Claim() gave NotAnswering or Raised;
  // 0 when unknown.
  long HolderPid() const { return Holder; }

  // Stops listening and gives up the lock, for an end without destructors.
  void Release();

  // The socket's path, from the folder's real path.
  QString SocketPath() const { return Base + QStringLiteral(".socket"); }

 signals:
  // Another start over the same folder asked for the window.
  void ActivationRequested();

 private:
  bool AskRunningOne() const;
  void Listen();
  void Serve(QLocalSocket* peer);

  QString Base;
  int LockFd = -1;
  long Holder = 0;
  QLocalServer* Server = nullptr;
};

// The Czech text of the box, and of the line on standard error, for a holder that does not
// answer: names it by its process id (0: unknown).
QString NotAnsweringText(long pid);

// Brings `window` forward: restored when minimised, shown, raised and activated.
void BringForward(QWidget& window);
