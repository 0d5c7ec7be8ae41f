/*
 * Holds the rules behind the settings pages apart from any widget: which pages open, and how their
 * text values are parsed, checked and stored. A page opens when its mask bit and the connection
 * state both allow it. Key text is split into a list of distinct keys, which is then compared with
 * the sig_keys rows so that only differences are written. The remaining functions work
 * independently and share no mutable state.
 */
#include "mainwindow/settings/GlobalPropsRules.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/rights/DocRights.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const char* const kCaptions[] = {"Общие",   "База данных", "Папки",     "Ввод - вывод",        "Режимы обмена",
                                 "Криптозащита", "Вид",    "Документы", "Авто экспорт/импорт", "Сценарии обработки"};
// Indexed by page like kCaptions, so both arrays must keep the same order and spPageCount entries.
// Zero marks a page that the mask cannot close.
const int kMaskBits[] = {1, 0, 2, 4, 0, 8, 16, 32, 0, 64};

} // namespace

QString SettingsPageCaption(int page)
{
    return page >= 0 && page < spPageCount ? QString::fromUtf8(kCaptions[page]) : QString();
}

int SettingsPageMaskBit(int page)
{
    return page >= 0 && page < spPageCount ? kMaskBits[page] : 0;
}

bool SettingsPageNeedsConnection(int page)
{
    return page == spGeneral || page == spInputOutput || page == spCrypto || page == spDocuments || page == spAutoIE;
}

bool SettingsPageEnabled(int page, int mask, bool connected)
{
    const int bit = SettingsPageMaskBit(page);
    // With mask 5, the pages with bits 1 and 4 pass, as do those with bit 0; the connection is
    // still checked below.
    if (bit && !(mask & bit))
        return false;
    return connected || !SettingsPageNeedsConnection(page);
}

QStringList SplitKeyList(const QString& text)
{
    // A run of separators counts as one, so "a;;b" followed by a line break and "a" gives a, b.
    static const QRegularExpression separators(QStringLiteral("[;\\r\\n]+"));
    QStringList keys;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        if (!key.isEmpty() && !keys.contains(key))
            keys << key;
    }
    return keys;
}

void SaveSigKeys(const QString& personCode, const QStringList& keys)
{
    // Only what changed is touched: a key kept in the list keeps its row.
    const QStringList stored = LoadSigKeys(personCode);
    for (const QString& key : stored)
        if (!keys.contains(key))
            ExecParamSQL(QStringLiteral("delete from sig_keys where person_code = :P0 and key_id = :P1"),
                         {personCode, key});
    // The stored list is not refreshed while inserting, so keys must hold no repeats, as
    // SplitKeyList ensures. An empty list leaves the person without rows.
    for (const QString& key : keys)
        if (!stored.contains(key))
            ExecParamSQL(QStringLiteral("insert into sig_keys (key_id, person_code) values(:P0, :P1)"),
                         {key, personCode});
}

QStringList LoadSigKeys(const QString& personCode)
{
    QStringList keys;
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select key_id from sig_keys where person_code = :P0"), {personCode});
    for (query->First(); !query->Eof(); query->Next())
        keys << query->FBNS(QStringLiteral("key_id"));
    return keys;
}

// An empty result means there is nothing to ask, which includes a blank code.
QString OnlineUserQuestion(const QString& code)
{
    const QString user = code.trimmed();
    if (user.isEmpty())
        return {};
    const int id = GetActiveUserId(user);
    if (id <= 0)
        return QStringLiteral("Пользователя %1 нет в списке пользователей ПО \"Талв\". Автоматический старт "
                              "фонового режима невозможен. Изменить пользователя?")
            .arg(user);
    if (!HasPermission(QStringLiteral("SENDRECIEVEDOCS"), id))
        return QStringLiteral("У пользователя %1 нет прав на получение/отправку документов. Автоматический "
                              "старт фонового режима невозможен. Изменить пользователя?")
            .arg(user);
    return {};
}

void AutoIEPeriodFields(const QString& stored, int& minutes, int& seconds)
{
    bool ok = false;
    int total = stored.trimmed().toInt(&ok);
    // Unreadable or negative text falls back to 1 minute 0 seconds; "90" gives 1 and 30, and "0"
    // stays zero.
    if (!ok || total < 0)
        total = 60;
    minutes = total / 60;
    seconds = total % 60;
}

QString AutoIEPeriodValue(int minutes, int seconds)
{
    return QString::number(minutes * 60 + seconds);
}

QString FindZipLogFile(const QString& logFolder)
{
    const QDir folder(logFolder);
    // The backslashes keep the compiler from reading trigraphs; each question mark matches exactly
    // one character. Among several matches the first by name wins.
    const QStringList names = folder.entryList({QStringLiteral("zelt_?\?-?\?-?\?\?\?_?\?-?\?-?\?.zip")},
                                               QDir::Files | QDir::NoSymLinks, QDir::Name);
    return names.isEmpty() ? QString() : folder.filePath(names.first());
}
