#include "framework/CWinThread.h"

#include <process.h>

#include "framework/CWinApp.h"

namespace {
thread_local CWinThread* t_currentThread = nullptr;
}

CWinThread::CWinThread(AFX_THREADPROC procedure, LPVOID parameter)
    : m_procedure(procedure),
      m_parameter(parameter),
      m_stopEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CWinThread::~CWinThread() {
  if (m_thread) Stop();
}

bool CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security,
                              int priority) {
  unsigned threadId = 0;
  // Started suspended so that the priority is set before the worker runs.
  const uintptr_t thread = ::_beginthreadex(security, stackSize, &CWinThread::ThreadEntry, this,
                                            CREATE_SUSPENDED, &threadId);
  if (!thread) return false;
  m_thread.Reset(reinterpret_cast<HANDLE>(thread));
  m_hThread = m_thread.Get();
  m_nThreadID = threadId;
  ::SetThreadPriority(m_hThread, priority);
  if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return true;
}

unsigned __stdcall CWinThread::ThreadEntry(void* self) {
  auto* thread = static_cast<CWinThread*>(self);
  t_currentThread = thread;
  return thread->m_procedure(thread->m_parameter);
}

bool CWinThread::StopRequested() const {
  return m_stopEvent && ::WaitForSingleObject(m_stopEvent.Get(), 0) == WAIT_OBJECT_0;
}

bool CWinThread::Pause(DWORD milliseconds) const {
  return ::WaitForSingleObject(m_stopEvent.Get(), milliseconds) == WAIT_TIMEOUT;
}

void CWinThread::Stop() {
  if (!m_thread) return;
  ::SetEvent(m_stopEvent.Get());
  HANDLE thread = m_thread.Get();
  for (;;) {
    // A message sent before the stop may already have been seen by a queue check without being
    // carried out; waiting only for new ones would then wait for ever.
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE,
                                                     MWMO_INPUTAVAILABLE);
    if (woke != WAIT_OBJECT_0 + 1) break;
    // Peeking carries out the messages sent to this thread; nothing is taken from the queue.
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  m_thread.Reset();
  m_hThread = nullptr;
}

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority,
                                           UINT stackSize, DWORD createFlags,
                                           LPSECURITY_ATTRIBUTES security) {
  auto thread = std::make_unique<CWinThread>(procedure, parameter);
  if (!thread->CreateThread(createFlags, stackSize, security, priority)) return nullptr;
  return thread;
}

CWinThread* AfxGetThread() {
  if (t_currentThread) return t_currentThread;
  return AfxGetApp();
}
