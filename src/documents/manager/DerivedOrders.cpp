#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"

namespace {

[[noreturn]] void NotYet()
{
    throw Exception(QStringLiteral("Операция ещё не подключена"));
}

} // namespace

int TDocManager::CreateOrder530(int, const QString&)
{
    NotYet();
}

int TDocManager::CreateOrder62(int, const QString&, const QString&)
{
    NotYet();
}

int TDocManager::CreateOrder62FromErrors(int, int, const QString&)
{
    NotYet();
}

void TDocManager::MoveRegisterList(int, int, const QString&, const QString&)
{
    NotYet();
}

int TDocManager::CreateOrder63(int, const QString&, const QString&)
{
    NotYet();
}

int TDocManager::CreateAsAdvice(int)
{
    NotYet();
}

int TDocManager::CreateOrder653(int)
{
    NotYet();
}
