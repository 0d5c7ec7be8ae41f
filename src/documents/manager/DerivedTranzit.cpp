#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"

namespace {

[[noreturn]] void NotYet()
{
    throw Exception(QStringLiteral("Операция ещё не подключена"));
}

} // namespace

void TDocManager::Create5Restr10(int)
{
    NotYet();
}

int TDocManager::CreateBsktCalc(int)
{
    NotYet();
}

void TDocManager::CreateCurrencyControlDoc(int)
{
    NotYet();
}
