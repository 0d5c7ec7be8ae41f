/*
 * Answers questions about the program's parameters by searching the stored list afresh each time,
 * so nothing but that list is kept. FindSwitch gives the position of a switch, and the query
 * methods turn it into a flag or read the parameters that follow it. FileSwitch serves the two
 * switches that need a file and logs a warning when the list ends too soon.
 */
#include "core/startup/ZELTCommandLine.h"

#include <QCoreApplication>

namespace {

bool HasSwitchPrefix(const QString& parameter)
{
    return parameter.startsWith(QLatin1Char('-')) || parameter.startsWith(QLatin1Char('/'))
           || parameter.startsWith(QLatin1Char('\\'));
}

} // namespace

TZELTCommandLine::TZELTCommandLine(QStringList paramArray) : FParamArray(std::move(paramArray))
{
    // Index 0 is reserved for the program's path, so an empty list gets an empty entry there.
    if (FParamArray.isEmpty())
        FParamArray << QString();
}

int TZELTCommandLine::FindSwitch(const QString& LongName, const QString& ShortName) const
{
    for (int i = 1; i < FParamArray.size(); ++i) {
        QString name = FParamArray.at(i);
        // Just one prefix character is removed: "-lu" and "lu" match, "--lu" does not.
        if (HasSwitchPrefix(name))
            name.remove(0, 1);
        if (name.compare(LongName, Qt::CaseInsensitive) == 0 || name.compare(ShortName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TZELTCommandLine::ValueAfter(int position) const
{
    return position + 1 < FParamArray.size() ? FParamArray.at(position + 1) : QString();
}

TComplexParamRec TZELTCommandLine::FileSwitch(int position, const QString& missingText) const
{
    TComplexParamRec rec;
    if (position < 0)
        return rec;
    rec.Present = true;
    if (position + 1 < FParamArray.size())
        rec.FileName = ValueAfter(position);
    else
        LogMsgWarning(missingText);
    return rec;
}

TComplexParamRec TZELTCommandLine::DictUpdate() const
{
    const int position = FindSwitch(QStringLiteral("dictupdate"), QStringLiteral("du"));
    TComplexParamRec rec =
        FileSwitch(position, QStringLiteral("Не указан файл, содержащий обновление справочников"));
    if (!rec.Present)
        return rec;
    const QString centre = position + 2 < FParamArray.size() ? FParamArray.at(position + 2) : QString();
    // The centre is optional, so a following switch must not be taken for it: "du a.xml -li" gives
    // "KVB", "du a.xml X" gives "X".
    rec.Value = centre.isEmpty() || HasSwitchPrefix(centre) ? QStringLiteral("KVB") : centre;
    return rec;
}

TComplexParamRec TZELTCommandLine::LastUpdate() const
{
    TComplexParamRec rec;
    const int position = FindSwitch(QStringLiteral("lastupdate"), QStringLiteral("lu"));
    if (position < 0)
        return rec;
    rec.Present = true;
    const QString next = ValueAfter(position);
    // With "lu" as the last parameter, next is empty and Value stays empty, while Present still
    // tells that the switch was given.
    if (!HasSwitchPrefix(next))
        rec.Value = next;
    return rec;
}

bool TZELTCommandLine::LockIgnore() const
{
    return FindSwitch(QStringLiteral("lockignore"), QStringLiteral("li")) >= 0;
}

TLogType TZELTCommandLine::LogType() const
{
    // Whole names are compared, so "logext" does not satisfy this test.
    if (FindSwitch(QStringLiteral("log"), QStringLiteral("log")) >= 0)
        return ltOrdinary;
    if (FindSwitch(QStringLiteral("logext"), QStringLiteral("logext")) >= 0)
        return ltExtended;
    return ltNone;
}

bool TZELTCommandLine::KVBUpdate() const
{
    return FindSwitch(QStringLiteral("kvbupdate"), QStringLiteral("nu")) >= 0;
}

TComplexParamRec TZELTCommandLine::ScriptFile() const
{
    return FileSwitch(FindSwitch(QStringLiteral("executescript"), QStringLiteral("es")),
                      QStringLiteral("Не указан файл, содержащий исполняемый скрипт"));
}

const TZELTCommandLine& GetCommandLineSwitches()
{
    // The first call fixes the list for good, so it must come after the application object exists;
    // before that, an empty list would be kept.
    static const TZELTCommandLine commandLine(QCoreApplication::instance() ? QCoreApplication::arguments()
                                                                           : QStringList());
    return commandLine;
}

TLogType CommandLineLogType(const QStringList& arguments)
{
    // The empty string stands in the path's place, since FindSwitch starts at index 1.
    return TZELTCommandLine(QStringList{QString()} + arguments).LogType();
}
