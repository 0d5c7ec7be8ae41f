#pragma once

// The processor time of a process of this machine (a server's postmaster or
// backend), read from /proc.

#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

// User and system seconds of the process, or with endedChildren those of its
// children that have ended and been waited for; -1 when /proc does not tell.
inline double ProcessCpuSeconds(qint64 pid, bool endedChildren = false)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, from the state on: utime and stime are
    // the 12th and 13th, cutime and cstime the 14th and 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const int first = endedChildren ? 13 : 11;
    if (fields.size() <= first + 1)
        return -1;
    return (fields.at(first).toDouble() + fields.at(first + 1).toDouble()) / double(sysconf(_SC_CLK_TCK));
}
