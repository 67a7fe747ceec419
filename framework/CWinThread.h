#pragma once
// A thread of the program. Workers started with AfxBeginThread can be asked to stop: they pause
// by waiting on their stop event and check it between list operations.
#include <windows.h>

#include <memory>

#include "framework/CCmdTarget.h"
#include "framework/Handle.h"

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  CWinThread(AFX_THREADPROC procedure, LPVOID parameter);
  ~CWinThread() override;

  // Starts the thread (suspended when the flags ask for it) with the given priority.
  bool CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security, int priority);

  // Seen from the worker: whether it has been asked to stop, and a pause that ends early, with
  // false, when it is.
  bool StopRequested() const;
  bool Pause(DWORD milliseconds) const;

  // Seen from the thread that owns the windows the worker sends messages to: asks the worker to
  // stop and waits for the thread to end, carrying out the messages the worker sends meanwhile,
  // so a worker blocked in a list operation finishes it and sees the stop.
  void Stop();

  // The running thread, owned by this object (null before the start and after the stop); for
  // waiting on it, never for closing.
  HANDLE GetThreadHandle() const { return m_thread.Get(); }

 private:
  static unsigned __stdcall ThreadEntry(void* self);

  AFX_THREADPROC m_procedure = nullptr;
  LPVOID m_parameter = nullptr;
  KernelHandle m_thread;
  KernelHandle m_stopEvent;
};

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter,
                                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                                           DWORD createFlags = 0,
                                           LPSECURITY_ATTRIBUTES security = nullptr);

// The thread object of the calling thread: a worker's own, or the application's on its thread.
CWinThread* AfxGetThread();
