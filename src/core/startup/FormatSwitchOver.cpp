/*
 * Moves order_descriptors from older order formats to newer ones by flipping ISACTIVE flags,
 * following two fixed tables of dated entries. runCalendar walks both tables with one shared query
 * slot; an entry whose date has come and whose older state is still found in the database goes to
 * accept, and a yes there leads to the updates. The mode in FAnswering lets the same walk ask
 * entry by entry, give one answer to all, or merely probe. Progress is kept in the database alone:
 * a switched entry fails its own test next time, while a declined one is offered again.
 * ApplyDescriptorFixes stands apart from the calendar and asks nothing.
 */
#include "core/startup/FormatSwitchOver.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/data/SqlDialect.h"
#include "core/log/ZeltLogFile.h"

#include <QDate>

namespace {

// The quotes around the first placeholder belong to the statement, so callers pass a bare Y or N.
// The second is pasted in as a bare list, which is why it must come from checkedIds or from
// numbers turned into text.
const QString UpdateActiveSql = QStringLiteral("update order_descriptors set ISACTIVE='%s' where ORDER_DESC_ID in (%s)");
const QString SwitchOffer = QStringLiteral("Произвести переход на новые форматы?");

// One of the five early switches, asked with a text of its own.
struct TEarlySwitch
{
    const char* date;
    // The descriptor whose ISACTIVE decides whether the switch is still to be made. It is given
    // separately because it need not be the first old id: the 28.07.2003 row tests 42, the second
    // entry of "39,42,83,45".
    int testedId;
    const char* question; // "%s" stands for the due date where it appears
    const char* oldIds;
    const char* newIds;
};

// Row order matters. The 14.10.2002 row switches off 46 to 55, which the 08.07.2002 row may just
// have switched on, and the 27.10.2003 row tests 67, which the 14.10.2002 row activates.
const TEarlySwitch EarlySwitches[] = {
    {"08.07.2002", 26,
     "С 8 июня в КВБ вступают в силу новые форматы для следующих операций\r"
     "16/2, 16/3, 17/0, 17/1, 17/2, 17/3, 17/6, 17/7, 17/20, 17/30.\r"
     "Произвести переход на новые форматы?",
     "26,29,30,31,32,33,34,35,36,37", "46,47,48,49,50,51,52,53,54,55"},
    {"14.10.2002", 18,
     "С 14 октября в КВБ вступают в силу новые форматы для следующих операций\r"
     "40, 41, 42, 43, 48, 16/2, 16/3, 17/0, 17/1, 17/2, 17/3,\r"
     "17/6, 17/7, 17/20, 17/30, 35, 35/1, 37, 36, 38\r"
     "Произвести переход на новые форматы?",
     "12,13,14,15,16,18,20,21,22,24,25,46,47,48,49,50,51,52,53,54,55",
     "60,61,62,63,64,65,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,56,66"},
    {"28.07.2003", 42,
     "С %s в КВБ вступают в силу новые форматы для следующих операций\r"
     "01, 03, 05, 90\r"
     "Произвести переход на новые форматы?",
     "39,42,83,45", "96,97,98,99"},
    {"27.10.2003", 67,
     "С %s в КВБ вступают в силу новые форматы для следующих операций\r"
     "16/2, 16/3, 17/0, 17/1, 17/2, 17/3, 17/6, 17/7, 17/20, 17/30\r"
     "Произвести переход на новые форматы?",
     "67,68,69,70,71,72,73,74,75,76", "102,103,104,105,106,107,108,109,110,111,112,113"},
    {"26.01.2004", 77,
     "С %s в КВБ вступают в силу новые форматы для следующих операций\r"
     "35, 35/1, 37\r"
     "Произвести переход на новые форматы?",
     "77,78,79", "114,115,116"},
};

// The calendar after the early switches, in the order it runs (not by date).
enum TEntryKind { Switch, NewOperations, NewFormat };

// For a Switch the first id of oldIds is the one tested, so its place in the list counts; the
// order of the others does not. Old and new ids are not paired by position, and the lists may
// differ in length: the 15.10.2012 row turns four ids off and seven on.
struct TCalendarEntry
{
    TEntryKind kind;
    const char* date;
    const char* operations; // empty for a new format
    const char* oldIds;     // empty but for a switch
    const char* newIds;     // the descriptors switched to (one id for a new format)
};

// A row has to stand after the row that activates its first old id. The 14.05.2012 row tests 340,
// which the 03.01.2012 new format may have activated a moment earlier in the same run; placed
// before it, the row would find 340 inactive and be passed over until the next run.
const TCalendarEntry Calendar[] = {
    {Switch, "19.07.2004", "16/4", "66", "117"},
    {Switch, "19.07.2004", "01, 03, 05, 90", "96,97,98,99", "118,119,120,121"},
    {Switch, "19.07.2004", "07", "40", "122"},
    {Switch, "06.12.2004", "4C", "41", "125"},
    {Switch, "22.08.2005", "35, 35/1, 37, 36, 38, 38/1", "114,115,116,80,81,82", "133,135,134,136,137,138"},
    {NewFormat, "18.04.2006", "", "", "146"},
    {Switch, "25.12.2006", "42", "62", "147"},
    {Switch, "15.06.2009", "35, 35/1, 36, 37, 38, 38/1", "133,135,136,134,137,138", "150,151,153,152,154,155"},
    {Switch, "14.07.2010", "40", "60", "156"},
    {Switch, "03.05.2011", "35, 35/1, 37, 36, 16, 16/1, 16/2, 16/3", "150,151,152,153,6,7,110,111",
     "325,326,327,330,328,329,334,333"},
    {Switch, "12.12.2011", "16, 10, 20, 16/2", "328,1,2,334", "336,337,338,339"},
    {NewFormat, "03.01.2012", "", "", "340"},
    {Switch, "12.09.2011", "40, 41, 42, 43, 44", "156, 61, 147, 63, 64", "341, 342, 343, 344, 345"},
    {Switch, "01.11.2011", "36", "330", "347"},
    {Switch, "14.05.2012", "93", "340", "348"},
    {Switch, "15.10.2012", "05, 06, 07, 19/0, 19/1, 19/9, 90", "120, 84, 122, 121",
     "390, 391, 354, 351, 352, 353, 392"},
    {Switch, "24.12.2012", "35, 35/1, 36, 37", "325, 326, 347, 327", "398, 399, 400, 412"},
    {Switch, "01.03.2013", "40", "341", "500"},
    {Switch, "01.07.2013", "62", "146", "501"},
    {Switch, "08.07.2013", "41", "342", "502"},
    {Switch, "02.09.2013", "62, 35, 36", "501, 398, 400", "503, 505, 504"},
    {Switch, "07.10.2013", "10, 16, 16/1", "337, 336, 329", "508, 506, 507"},
    {Switch, "17.02.2014", "07", "354", "606"},
    {Switch, "31.03.2014", "19/9", "353", "157"},
    {Switch, "26.05.2014", "06, 07", "391, 606", "511, 607"},
    {NewFormat, "22.12.2014", "", "", "513"},
    {Switch, "17.11.2014", "40, 41, 42, 4C", "500, 502, 343, 125", "514, 515, 516, 517"},
    {NewOperations, "22.09.2014", "35/2, 36/2, 36/35", "", "518, 519, 520"},
    {NewFormat, "22.12.2014", "", "", "158"},
    {Switch, "22.12.2014", "19/0, 19/1", "351, 352", "845, 846"},
    {Switch, "22.12.2014", "35, 36, 37, 10, 16, 16/1", "505, 504, 412, 508, 506, 507",
     "525, 526, 527, 528, 529, 530"},
    {Switch, "11.05.2015", "42", "516", "531"},
    {Switch, "10.08.2015", "07, 19/9", "607, 157", "210, 211"},
    {NewFormat, "31.08.2015", "", "", "214"},
    {Switch, "10.08.2015", "10, 16, 16/1, 16/2, 16/3, 19/0, 19/1, 20, 20/2, 35, 36, 37, 40, 41, 93",
     "528, 529, 530, 339, 333, 845, 846, 338, 5, 525, 526, 527, 514, 515, 348",
     "179, 180, 181, 182, 183, 195, 196, 184, 185, 187, 190, 189, 193, 194, 199"},
    {NewOperations, "29.02.2016", "26, 26/1", "", "217, 218"},
    {Switch, "21.12.2015", "63", "148", "533"},
    {NewFormat, "29.02.2016", "", "", "168"},
    {NewFormat, "27.06.2016", "", "", "247"},
    {Switch, "22.08.2016", "19/0, 530", "195, 158", "258, 261"},
    {Switch, "22.08.2016", "36, 37", "190, 189", "260, 259"},
    {Switch, "06.03.2017", "19/0, 19/1, 16, 16/1, 16/2, 16/3", "258, 196, 180, 181, 182, 183",
     "273, 274, 277, 278, 279, 280"},
    {NewFormat, "25.12.2017", "", "", "178"},
    {Switch, "01.11.2017", "35, 36, 37", "187, 260, 259", "422, 423, 424"},
    {NewFormat, "29.12.2018", "", "", "1147"},
};

// The settlement-order descriptors made active with the setting ENABLE_SUO.
struct TSuoDescriptor
{
    const char* operation;
    int id;
};

// Both values must match a row of order_descriptors for it to be activated; an id stored under
// another operation code is left alone.
const TSuoDescriptor SuoDescriptors[] = {
    {"18/4", 270},    {"18/5", 271}, {"18/54", 264}, {"18/BASK", 269}, {"18/CAR", 250}, {"18/GET", 235},
    {"18/MARK", 191}, {"18/PAR", 192}, {"18/Y", 266}, {"18/Z", 265},   {"19/4", 275},   {"19/5", 276},
};

// An entry is due from its date on.
bool isDue(const QString& date)
{
    // The format is fixed to two-digit day and month. A mistyped date in the tables gives an
    // invalid QDate and raises an exception instead of silently making the entry due or not due.
    const QDate due = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
    if (!due.isValid())
        throw EAssertionFailed(QStringLiteral("Неверная дата перехода на новые форматы: ") + date);
    // The due day itself counts: an entry dated 29.12.2018 is offered from that day on.
    return Clock::now().date() >= due;
}

// An id list goes into the statements as it is written, so it must hold integers only.
QStringList checkedIds(const QString& ids)
{
    // "120, 84" gives "120" and "84", since blanks around the numbers are trimmed. An empty string
    // splits into one empty part, which is no integer and raises the exception, so a returned list
    // has at least one element and callers may take first().
    QStringList result;
    for (const QString& part : ids.split(QLatin1Char(','))) {
        bool ok = false;
        const QString id = part.trimmed();
        id.toInt(&ok);
        if (!ok)
            throw EAssertionFailed(QStringLiteral("Неверный список описателей поручений: ") + ids);
        result << id;
    }
    return result;
}

// Either the one exact code or any code starting with "KVB"; both comparisons are case-sensitive.
bool isDepositoryCode(const QString& code)
{
    return code == QLatin1String("QX0000700000") || code.left(3) == QLatin1String("KVB");
}

QString text(const char* utf8)
{
    // The table texts contain Cyrillic, so they are decoded explicitly as UTF-8 and not by the
    // locale or as Latin-1.
    return QString::fromUtf8(utf8);
}

} // namespace

TFormatSwitchOver::TFormatSwitchOver() = default;

TFormatSwitchOver::~TFormatSwitchOver()
{
    // runCalendar gives its query back itself; one is still held here when an offer method was
    // called outside of it. DU is tested because the thread's data unit may already be gone, and
    // exceptions are swallowed because one leaving a destructor would terminate the program.
    if (FInd >= 0 && DU) {
        try {
            DU->FreeQuery(FInd);
        } catch (...) {
        }
    }
}

// Takes a query slot on first use and returns the same one until FInd is reset to -1, so all
// entries of a run share it. The offer methods call this before they pass FInd to OpenSQLFmt,
// which needs the slot number to be set by then.
int TFormatSwitchOver::query()
{
    if (FInd < 0)
        FInd = ThreadDU().GetFirstUnusedQuery();
    return FInd;
}

void TFormatSwitchOver::setActive(const QString& ids, bool active)
{
    // Called for its exception alone: a malformed list stops here before any text reaches the
    // statement. The ids then go in as written, blanks included, which SQL accepts.
    checkedIds(ids);
    ExecuteSQLFmt(UpdateActiveSql, {active ? QStringLiteral("Y") : QStringLiteral("N"), ids});
}

QString NewDatabaseSwitchQuestion()
{
    return QStringLiteral("В новой базе данных действуют прежние форматы поручений КВБ.\r"
                          "Произвести переход на новые форматы для всех операций?");
}

// Every offer passes through here, after its date and database tests and before its first update.
// A false result must therefore leave the database untouched in the caller, which is what makes
// the probe run possible.
bool TFormatSwitchOver::accept(const QString& question)
{
    switch (FAnswering) {
    case TAnswering::Probe:
        // Reaching this point already means that an entry is due and not yet carried out, so the
        // flag is set without showing or logging the question.
        FPending = true;
        return false;
    case TAnswering::AllYes:
        LogMsg(question + QStringLiteral("\nОтвет: Да для всех"));
        return true;
    case TAnswering::AllNo:
        LogMsg(question + QStringLiteral("\nОтвет: Нет для всех"));
        return false;
    case TAnswering::Ask: break;
    }
    const int answer = MsgYesNoToAll(question);
    if (answer == IDYESTOALL || answer == IDNOTOALL) {
        // The answer for all is stored first, then the same question is put again. The second call
        // lands in the AllYes or AllNo branch, which logs the question and returns, so the
        // recursion goes one level deep and the current entry is treated like those after it.
        FAnswering = answer == IDYESTOALL ? TAnswering::AllYes : TAnswering::AllNo;
        return accept(question);
    }
    LogMsg(question + AnswerText(answer == IDYES));
    // Whatever is not an explicit yes counts as no.
    return answer == IDYES;
}

void TFormatSwitchOver::OfferFormatSwitches()
{
    // Set anew for each run, because an answer for all given in an earlier run stays in
    // FAnswering.
    FAnswering = TAnswering::Ask;
    runCalendar();
}

void TFormatSwitchOver::OfferFormatSwitchesAtOnce()
{
    // A run that answers No changes nothing: it only finds whether anything is pending.
    FAnswering = TAnswering::Probe;
    // Cleared before the probe, since accept only ever sets it and a value from an earlier call
    // would bring up the question needlessly.
    FPending = false;
    runCalendar();
    if (!FPending)
        return;
    if (!LogMsgYesNo(NewDatabaseSwitchQuestion()))
        return;
    // One confirmed run carries a chain of formats to its end, because each switch activates the
    // id a later row tests. With 60 active and all dates reached, operation 40 goes 60 to 156,
    // 341, 500 and 514. The probe sees just the first link, as it changes nothing.
    FAnswering = TAnswering::AllYes;
    runCalendar();
}

void TFormatSwitchOver::runCalendar()
{
    // Taken before the try block: if no slot can be had, FInd stays -1 and there is nothing to
    // free.
    query();
    try {
        for (const TEarlySwitch& e : EarlySwitches)
            offerEarlySwitch(text(e.date), e.testedId, text(e.question), text(e.oldIds), text(e.newIds),
                             e.testedId == 18);
        for (const TCalendarEntry& e : Calendar) {
            switch (e.kind) {
            case Switch:
                OfferFormatSwitch(text(e.date), text(e.operations), text(e.oldIds), text(e.newIds));
                break;
            case NewOperations:
                OfferNewOperations(text(e.date), text(e.operations), text(e.newIds));
                break;
            case NewFormat:
                // The text must hold a single number, such as "146". A list would make toInt
                // return 0, and the entry would look for descriptor 0.
                OfferNewFormat(text(e.date), text(e.newIds).toInt());
                break;
            }
        }
    } catch (...) {
        ThreadDU().FreeQuery(FInd);
        // Reset together with the release, so that the destructor does not free the slot a second
        // time and the next run takes a new one.
        FInd = -1;
        throw;
    }
    ThreadDU().FreeQuery(FInd);
    FInd = -1;
}

void TFormatSwitchOver::offerEarlySwitch(const QString& date, int testedId, const QString& question,
                                         const QString& oldIds, const QString& newIds, bool afterOctober2002)
{
    if (!isDue(date))
        return;
    TKVBQuery& q = ThreadDU().SQLs(query());
    OpenSQLFmt(QStringLiteral("select ISACTIVE from order_descriptors where ORDER_DESC_ID = %d"), {testedId}, FInd);
    // A missing row counts as inactive, so a database without the tested descriptor is not offered
    // the switch. Blanks around the stored flag are ignored.
    const bool active = !q.Eof() && q.FBNS(QStringLiteral("ISACTIVE")).trimmed() == QLatin1String("Y");
    q.Close();
    if (!active)
        return;
    // The first two early questions have no placeholder and are used as they stand; the later
    // three get the due date.
    if (!accept(question.contains(QLatin1String("%s")) ? FormatText(question, {date}) : question))
        return;
    // The old ids go off before the new ones go on, so an id standing in both lists would end up
    // active. Switching off the tested id is also what keeps the question from coming back.
    setActive(oldIds, false);
    setActive(newIds, true);
    // True for the row that tests 18, dated 14.10.2002. Descriptor 17 is not in that row's lists,
    // so it is handled here.
    if (afterOctober2002) {
        // Operation 38/1 keeps its descriptor: 82 takes over from 17 where 17 was in use.
        OpenSQLFmt(QStringLiteral("select ISACTIVE from order_descriptors where ORDER_DESC_ID = %d"), {17}, FInd);
        const bool active17 = !q.Eof() && q.FBNS(QStringLiteral("ISACTIVE")).trimmed() == QLatin1String("Y");
        q.Close();
        if (active17)
            setActive(QStringLiteral("82"), true);
        // Done whether or not 17 was active; the state had to be read before this, because
        // afterwards it could no longer tell whether 82 should take over.
        setActive(QStringLiteral("17"), false);
    }
}

void TFormatSwitchOver::OfferFormatSwitch(const QString& date, const QString& operations, const QString& oldIds,
                                          const QString& newIds)
{
    if (!isDue(date))
        return;
    const QStringList old = checkedIds(oldIds);
    checkedIds(newIds);
    TKVBQuery& q = ThreadDU().SQLs(query());
    // Just the first old id is looked up and stands for the whole group. For "120, 84, 122, 121"
    // an active 120 switches all four off, and an inactive 120 leaves the other three as they are.
    OpenSQLFmt(QStringLiteral("select ISACTIVE from order_descriptors where ORDER_DESC_ID = %s"), {old.first()}, FInd);
    const bool active = !q.Eof() && q.FBNS(QStringLiteral("ISACTIVE")).trimmed() == QLatin1String("Y");
    q.Close();
    if (!active)
        return;
    QString question;
    // A comma means several operations and selects the plural wording: "35, 35/1" is asked as a
    // list, "07" as a single format.
    if (operations.contains(QLatin1Char(',')))
        question = FormatText(QStringLiteral("С %s в КВБ вступают в силу новые форматы для следующих операций \r %s.\r"),
                              {date, operations});
    else
        question = FormatText(QStringLiteral("С %s в КВБ вступает в силу новый формат %s операции. "), {date, operations});
    if (!accept(question + SwitchOffer))
        return;
    setActive(oldIds, false);
    setActive(newIds, true);
}

void TFormatSwitchOver::OfferNewOperations(const QString& date, const QString& operations, const QString& ids)
{
    if (!isDue(date))
        return;
    checkedIds(ids);
    TKVBQuery& q = ThreadDU().SQLs(query());
    // Picks those listed descriptors whose operation type has no active descriptor at all. The
    // unqualified isactive in the subquery refers to o1, the inner table. Once one descriptor of a
    // type is active, the type drops out, so accepted operations are not offered again.
    OpenSQLFmt(QStringLiteral("select ISACTIVE, order_desc_id, order_type_id from order_descriptors o where "
                              "ORDER_DESC_ID in (%s) and not exists (select 1 from order_descriptors o1 where "
                              "o1.ORDER_TYPE_ID = o.ORDER_TYPE_ID and isactive = 'Y') "),
               {ids}, FInd);
    QStringList foundIds;
    QStringList codes;
    for (; !q.Eof(); q.Next()) {
        // Ids and type codes are collected in full before the query is closed and the updates run.
        // The ids are read as integers and need no further check; the codes are text and are
        // quoted by TextToSQL.
        foundIds << QString::number(q.FBNI(QStringLiteral("order_desc_id")));
        codes << TextToSQL(q.FBNS(QStringLiteral("order_type_id")));
    }
    q.Close();
    // Besides meaning that nothing is left to offer, an empty list would give "in ()", which is
    // not valid SQL.
    if (foundIds.isEmpty())
        return;
    if (!accept(FormatText(QStringLiteral("С %s в КВБ вступают в силу новые форматы %s операций. Произвести переход "
                                          "на новые форматы?"),
                           {date, operations})))
        return;
    // Activates the descriptors found, not the whole list of the entry: if the type of 519 already
    // had an active descriptor, just 518 and 520 would be set. Their operation codes are then
    // marked as in use.
    ExecuteSQLFmt(UpdateActiveSql, {QStringLiteral("Y"), foundIds.join(QLatin1Char(','))});
    ExecuteSQLFmt(QStringLiteral("update order_codes set in_use = 'Y' where order_type_id in (%s)"),
                  {codes.join(QLatin1Char(','))});
}

void TFormatSwitchOver::OfferNewFormat(const QString& date, int id)
{
    if (!isDue(date))
        return;
    TKVBQuery& q = ThreadDU().SQLs(query());
    OpenSQLFmt(QStringLiteral("select ISACTIVE, order_type_id from order_descriptors o where ORDER_DESC_ID = %d and "
                              "not exists (select 1 from order_descriptors o1 where o1.ORDER_TYPE_ID = "
                              "o.ORDER_TYPE_ID and isactive = 'Y')"),
               {id}, FInd);
    // The descriptor's own flag must be N, so a row with an empty flag is not offered even when
    // its type has no active descriptor.
    const bool offered = !q.Eof() && q.FBNS(QStringLiteral("ISACTIVE")).trimmed() == QLatin1String("N");
    // The calendar row names no operation, so the code is taken from the descriptor's row, for the
    // question and for the order_codes update. It has to be read before the query is closed.
    const QString operation = offered ? q.FBNS(QStringLiteral("order_type_id")) : QString();
    q.Close();
    if (!offered)
        return;
    if (!accept(FormatText(QStringLiteral("С %s в КВБ вступают в силу новый формат %s операции. Произвести переход на "
                                          "новые форматы?"),
                           {date, operation})))
        return;
    ExecuteSQLFmt(UpdateActiveSql, {QStringLiteral("Y"), QString::number(id)});
    // The operation code comes from the database: it goes in as a literal.
    ExecuteSQLFmt(QStringLiteral("update order_codes set in_use = 'Y' where order_type_id = %s"), {TextToSQL(operation)});
}

void TFormatSwitchOver::ApplyDescriptorFixes()
{
    TDU& du = ThreadDU();
    if (isDepositoryCode(GetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE")))) {
        // For each of the two types the descriptor with the highest id is made active; other
        // descriptors of the type keep their flags.
        for (const char* operation : {"31", "13/1"})
            ExecuteSQLFmt(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id=(select "
                                         "max(order_desc_id) from order_descriptors where order_type_id='%s')"),
                          {QString::fromLatin1(operation)});
    }

    // Transit documents of the depository dated 25.04.2006 that were stored with a
    // wrong type are given the transit type.
    QList<int> docIds;
    // A slot of its own, separate from FInd, and released on both the normal and the failing path.
    const int ind = du.GetFirstUnusedQuery();
    try {
        OpenSQLFmt(QStringLiteral("select d.doc_id \r\nfrom documents d, tranzit_docs td \r\nwhere d.doc_id = td.doc_id "
                                  "\r\nand d.doc_type = 'TRZTERR' and td.originator_code = 'QX0000700000' \r\nand "
                                  "d.doc_date = %s \r\nand td.is_current = 'Y'"),
                   {DateToSQL(QDate(2006, 4, 25))}, ind);
        TKVBQuery& q = du.SQLs(ind);
        for (; !q.Eof(); q.Next())
            docIds << q.FBNI(QStringLiteral("doc_id"));
        // The updates start after the whole result has been read, because they change doc_type,
        // which the select filters on. Corrected documents no longer match TRZTERR, so a repeated
        // call finds nothing more to change.
        for (int docId : docIds)
            ExecuteSQLFmt(QStringLiteral("update documents set doc_type = 'TRANZIT' where doc_id = %d"), {docId});
    } catch (...) {
        du.FreeQuery(ind);
        throw;
    }
    du.FreeQuery(ind);

    // The settings store may be absent; the setting then counts as off.
    if (ParamStore() && ParamStore()->GetPBNB(QStringLiteral("ENABLE_SUO"))) {
        for (const TSuoDescriptor& d : SuoDescriptors)
            ExecuteSQLFmt(QStringLiteral("update order_descriptors set isactive = 'Y' where order_type_id = '%s' and "
                                         "order_desc_id = %d and isactive = 'N'"),
                          {QString::fromLatin1(d.operation), d.id});
    }

    du.Control().Close();
}
