#pragma once

// Keeps automatic-import turns of one database apart: two processes of one
// workstation, or two workstations, never read and take over the same OUTBOX
// sub-folders at once, whatever the semaphore file's setting. A session-level
// advisory lock, so a process that dies gives it back with its session.
class TImportTurnLock
{
public:
    TImportTurnLock();
    ~TImportTurnLock();
    TImportTurnLock(const TImportTurnLock&) = delete;
    TImportTurnLock& operator=(const TImportTurnLock&) = delete;

    // False when another session holds it: the turn is left for the next time.
    bool Held() const { return FHeld; }

private:
    bool FHeld = false;
};

// The advisory lock's class key; the object key is 1.
constexpr int ImportTurnClassKey = 1514490966;
