/*
 * Passes progress calls to whatever service one process-wide atomic pointer holds; the pointer is
 * read anew for each call, so a hide can reach another service than the show before it.
 */
#include "core/ProgressService.h"

#include <atomic>

namespace {

std::atomic<IProgressService*> installedService_ProgressService{nullptr};

} // namespace

IProgressService* SetProgressService(IProgressService* service)
{
    return installedService_ProgressService.exchange(service);
}

IProgressService* GetProgressService()
{
    return installedService_ProgressService.load();
}

void ShowProgressWindow(int percent, const QString& text)
{
    if (IProgressService* service = GetProgressService())
        service->ShowProgress(percent, text);
}

void HideProgressWindow()
{
    if (IProgressService* service = GetProgressService())
        service->HideProgress();
}

void RecordingProgressService::ShowProgress(int percent, const QString& text)
{
    // Recorded before it is passed on, so the event stands even if the next service throws.
    m_events.push_back({true, percent, text});
    if (m_next)
        m_next->ShowProgress(percent, text);
}

void RecordingProgressService::HideProgress()
{
    m_events.push_back({false, 0, QString()});
    if (m_next)
        m_next->HideProgress();
}
