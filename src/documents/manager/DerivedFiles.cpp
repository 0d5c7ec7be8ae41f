#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"

namespace {

[[noreturn]] void NotYet()
{
    throw Exception(QStringLiteral("Операция ещё не подключена"));
}

} // namespace

void TDocManager::AddND004Attach(int)
{
    NotYet();
}

bool TDocManager::CreateFileDoc()
{
    NotYet();
}
