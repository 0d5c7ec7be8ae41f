#pragma once

#include "core/log/ZeltLogFile.h"

#include <QString>
#include <QStringList>

// The workstation's command line, read once: which switches were given and
// with which values. A switch is a parameter with one leading "-", "/" or "\"
// (or none: a bare word counts as well) whose rest equals the switch's long or
// short name, in any letter case.

// A switch with up to two values: present, a file name and a second value.
struct TComplexParamRec
{
    bool Present = false;
    QString FileName;
    QString Value;
};

class TZELTCommandLine
{
public:
    // The program's path first, then its parameters, as the process got them.
    explicit TZELTCommandLine(QStringList paramArray);

    // The position (1 .. n) of the first parameter that is the switch; -1 when none.
    int FindSwitch(const QString& LongName, const QString& ShortName) const;

    // "dictupdate" / "du" <file> [<distribution centre>]: the directory update
    // to apply; the centre is "KVB" unless the parameter after the file is no
    // switch. Without a file the warning "Не указан файл, содержащий обновление
    // справочников" is shown and logged and the file name stays empty.
    TComplexParamRec DictUpdate() const;
    // "lastupdate" / "lu" [<version>]: run the schema update again from that
    // version (Value); without one (or followed by a switch) from the version
    // below the stored one.
    TComplexParamRec LastUpdate() const;
    // "lockignore" / "li": update the schema without taking its lock.
    bool LockIgnore() const;
    // "log": ordinary (it wins over "logext"); "logext": extended; else none.
    TLogType LogType() const;
    // "kvbupdate" / "nu": also run the second update library.
    bool KVBUpdate() const;
    // "executescript" / "es" <file>: the SQL script to run after the update.
    // Without a file the warning "Не указан файл, содержащий исполняемый
    // скрипт" is shown and logged and the file name stays empty.
    TComplexParamRec ScriptFile() const;

    // The parameters after the program's path.
    QStringList Arguments() const { return FParamArray.mid(1); }

private:
    // The parameter after the switch at the position; empty when there is none.
    QString ValueAfter(int position) const;
    // The file of the switch at the position (-1: absent): the next parameter
    // whatever it is, else the warning.
    TComplexParamRec FileSwitch(int position, const QString& missingText) const;

    QStringList FParamArray;
};

// The running program's command line, parsed on the first call (from the
// application's arguments) and kept until the process ends.
const TZELTCommandLine& GetCommandLineSwitches();

// The log level that the parameters (without the program's path) ask for.
TLogType CommandLineLogType(const QStringList& arguments);
