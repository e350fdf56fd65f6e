// One running window per program folder. The first start over a folder holds a lock for its
// whole life and listens on a local socket, both named after the folder's real path and kept
// in the user's runtime folder. A later start over the same folder finds the lock taken, asks
// the running one through the socket to bring its window forward, and ends. A start over
// another folder runs side by side. The lock dies with its process, so a socket left behind by
// a killed process never blocks the next start.
#pragma once

#include <QObject>
#include <QString>

#include <string>

class QLocalServer;
class QWidget;

class TSingleInstance final : public QObject {
  Q_OBJECT

 public:
  // `programFolder` is the folder whose glossary and settings the program uses; `runtimeFolder`
  // holds the lock and the socket (empty: the user's runtime folder).
  explicit TSingleInstance(const std::string& programFolder, QString runtimeFolder = {},
                           QObject* parent = nullptr);
  ~TSingleInstance() override;

  // True when this process is the one that runs over the folder (it now listens); false when
  // another one runs over it and was asked to come forward. Touches no file of the folder.
  bool Claim();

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

  QString Base;
  int LockFd = -1;
  QLocalServer* Server = nullptr;
};

// Brings `window` forward: restored when minimised, shown, raised and activated.
void BringForward(QWidget& window);
