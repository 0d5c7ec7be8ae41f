#pragma once

#include <QString>

// The settings of the background exchange mode, each a row of table control
// under SYS read or written on the calling thread's connection at each access.
class TOnlineParams
{
public:
    // ONLINE_AUTOSTART: "YES" in any case; written "YES" or "NO".
    bool AutoStart() const;
    void SetAutoStart(bool value);
    // ONLINE_ACTIVE_COMP: the computer the mode starts on automatically.
    QString Computer() const;
    void SetComputer(const QString& value);
    // The code of the user whose id ONLINE_USER_ID holds (empty when it holds
    // none). Written: the id of the active user with the code and the code;
    // both rows empty when no active user has it.
    QString UserCode() const;
    void SetUserCode(const QString& value);
    // ONLINE_INTERVAL in seconds (a missing row is created with "300") as
    // milliseconds; a value that is no integer raises EConvertError.
    int Interval() const;
};

// The one instance of the process.
TOnlineParams& GetOnlineParams();
