#pragma once

#include <QString>

// Where the DBF order import writes its protocol lines and its progress.
class IDbfImportLog
{
public:
    virtual ~IDbfImportLog() = default;
    // One protocol line ("[Ошибка] " and "[Предупреждение] " lines among them).
    virtual void AddLine(const QString& line) = 0;
    // After each record: its number (from 1) and the file's record count.
    virtual void Progress(int recordNo, int recordCount)
    {
        Q_UNUSED(recordNo);
        Q_UNUSED(recordCount);
    }
};

// Imports the orders of a DBF file against the DBF template of their operation,
// in one transaction of the thread. Protocol lines go to the log as they come;
// a stop rolls every order back, keeps the lines and raises Exception with its
// text. No window: the caller shows the hourglass around the call.
void ImportOrdersFromDBF(const QString& fileName, IDbfImportLog& log);

// As the document manager calls it: the action protocol window (ActionLog())
// is cleared and takes the lines; a stop raises Exception as above.
void ImportOrdersFromDBF(const QString& fileName);
