#include "documents/ports/XsdFileCheck.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingXsdFileCheck final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString&, const QString&) override
    {
        throw Exception(QStringLiteral("Проверка XML-файла по XSD-схеме (CheckXMLFileAgainstXSD) не подключена к программе"));
    }
};

MissingXsdFileCheck gMissing;
TPortSlot<IXsdFileCheck> gSlot(gMissing);

} // namespace

IXsdFileCheck& XsdFileCheck()
{
    return gSlot.Get();
}

IXsdFileCheck* SetXsdFileCheck(IXsdFileCheck* check)
{
    return gSlot.Set(check);
}
